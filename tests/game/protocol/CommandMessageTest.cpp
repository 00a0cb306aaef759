// The command payloads' MessagePack form, byte for byte, as the room adapter sends them.
#include "game/protocol/CommandMessage.h"

#include "SchemaTestSupport.h"
#include "game/protocol/NetworkHandler.h"

#include <gtest/gtest.h>
#include <msgpack.hpp>

namespace schema_test {
namespace {

using Korvadel::Scripts::Networking::PackCommandMessage;

// Goes through the same packer the room adapter uses and turns the bytes into hex, so a failed
// comparison shows the wire form directly.
std::string Packed(const CommandMessage& message) {
    return ToHex(PackCommandMessage(message));
}

// Builds the expected hex of a MessagePack short string: one header byte, 0xA0 plus the length,
// then the raw characters, so "bid" becomes a3626964. This header form ends at 31 characters; a
// longer text would need a different one.
std::string Str(const std::string& text) {
    return ToHex({static_cast<std::uint8_t>(0xA0 + text.size())}) +
           ToHex(std::vector<std::uint8_t>(text.begin(), text.end()));
}

TEST(CommandMessage, PayloadsPackAsMapsOfTheirMembersInOrder) {
    const std::string head = Str("command");
    const std::string index = Str("commandIndex") + "00";
    struct Case {
        CommandMessage message;
        std::string hex;
    };
    // The leading byte is 0x80 plus the member count: 82 without arguments, 83 with them, so a
    // missing args is left out, not sent as nil. The bid 300 needs two bytes and becomes cd 012c,
    // while -1 fits in the single byte ff. An empty item list still sends its key, with 90 as an
    // array of none.
    const Case cases[] = {
        {CommandMessage("ready"), "82" + head + Str("ready") + index},
        {CommandMessage("GAS_STATION"), "82" + head + Str("GAS_STATION") + index},
        {CommandMessage("bid", BidAmountArgs{300}),
         "83" + head + Str("bid") + index + Str("args") + "81" + Str("value") + "cd012c"},
        {CommandMessage("bid", BidAmountArgs{-1}),
         "83" + head + Str("bid") + index + Str("args") + "81" + Str("value") + "ff"},
        {CommandMessage("discard_items", ItemListArgs{{"gem", "gem", "gem"}}),
         "83" + head + Str("discard_items") + index + Str("args") + "81" + Str("items") + "93" + Str("gem") +
             Str("gem") + Str("gem")},
        {CommandMessage("discard_items", ItemListArgs{}),
         "83" + head + Str("discard_items") + index + Str("args") + "81" + Str("items") + "90"},
        {CommandMessage("sell_items", SaleArgs{"grocer", {"apple", "gem"}}),
         "83" + head + Str("sell_items") + index + Str("args") + "82" + Str("buyerId") + Str("grocer") +
             Str("items") + "92" + Str("apple") + Str("gem")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.command);
        EXPECT_EQ(Packed(c.message), c.hex);
    }
}

TEST(CommandMessage, TheRoomEnvelopeMatchesTheCapturedClientFrames) {
    auto envelope = [](const CommandMessage& message) {
        msgpack::sbuffer buffer;
        msgpack::packer<msgpack::sbuffer> packer(buffer);
        // Announces three elements although the packer writes only two: the payload is already
        // MessagePack, so its bytes are appended as the third. Packing it again would wrap it in a
        // header of its own.
        packer.pack_array(3);
        packer.pack(13);
        packer.pack(std::string("IP-e_nMhh"));
        std::vector<std::uint8_t> frame(buffer.data(), buffer.data() + buffer.size());
        const std::vector<std::uint8_t> payload = PackCommandMessage(message);
        frame.insert(frame.end(), payload.begin(), payload.end());
        return frame;
    };
    EXPECT_EQ(envelope(CommandMessage("ready")), Capture("016-c2s-room-data-ready.hex"));
    CommandMessage bid("bid", BidAmountArgs{300});
    bid.commandIndex = 1; // the capture's client counted its commands
    EXPECT_EQ(envelope(bid), Capture("029-c2s-room-data-bid.hex"));
}

} // namespace
} // namespace schema_test
