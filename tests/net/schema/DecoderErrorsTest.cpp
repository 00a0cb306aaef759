// Bad frames: each gets one clear error, and the tree and its listeners see nothing of it.
#include "net/schema/StateDecoder.h"

#include "GlobalState.h"
#include "SchemaTestSupport.h"

#include <gtest/gtest.h>

namespace schema_test {
namespace {

using net::schema::StateDecoder;
using nlohmann::json;

// The state after the captured full state and the first players joined.
void Prepare(StateDecoder& decoder) {
    ASSERT_FALSE(decoder.ApplyState(Capture("006-s2c-room-state.hex")));
    ASSERT_FALSE(decoder.ApplyPatch(Capture("008-s2c-room-patch-player-joined.hex")));
}

struct BadFrame {
    const char* what;
    const char* hex;
    const char* message; // a part of the expected error message
};

TEST(DecoderErrors, BadFramesAreRefusedWithTheirReasonAndChangeNothing) {
    const BadFrame cases[] = {
        {"unknown root field", "05", "GlobalState: unknown field index 5"},
        {"unknown nested field", "0007c1", "ServerGameState: unknown field index 7"},
        {"string past the end", "0000a56162c1", "ServerGameState.gameStatus: the frame ends inside string"},
        {"str8 length past the end", "0000d9ff61", "the frame ends inside string"},
        {"not a string", "0000cc01c1", "ServerGameState.gameStatus: expected string"},
        {"int32 cut short", "020100042c01", "PlayerState.money: the frame ends inside int32"},
        {"record without its end", "0000a178", "ServerGameState: the frame ends before the record's end"},
        {"key index out of range", "020105c1", "GlobalState.players: key index 5, but the map has 2 keys"},
        {"key of another type", "0201c3c1", "a map key must be text or an index"},
        {"count not a number", "02c3", "GlobalState.players: expected a map's entry count"},
        {"index change out of range", "0201d409a178c1", "index change (d4) from index 9"},
        {"field twice", "00c100c1", "GlobalState.game: the field appears twice"},
        {"key twice", "020200c100c1", "the key \"pwakvsemf\" appears twice"},
        {"new key twice", "0202a178c1a178c1", "the key \"x\" appears twice"},
        {"bytes after the end", "c100", "bytes follow the end of the state"},
        {"subclass marker", "00d501c1", "a child of another type (d5) is not supported"},
        {"good change, then garbage", "0000a178c1ff", "GlobalState: unknown field index 255"},
        {"removal, then garbage", "020101c0c100", "bytes follow the end of the state"},
        // Frames that change much of the tree before they turn out bad: all of it is taken back.
        {"a new player, then garbage", "0201a178042c010000c1ff", "GlobalState: unknown field index 255"},
        {"a player's money, name and items, then garbage", "020100042c01000001a36162630601a16101c1ff",
         "GlobalState: unknown field index 255"},
        {"a player removed and another changed, then garbage", "020200c001042c010000c1ff",
         "GlobalState: unknown field index 255"},
        {"the game set to null, then garbage", "00c0ff", "GlobalState: unknown field index 255"},
        {"a record under a second key (d4), then garbage", "0201d400a178c1ff",
         "GlobalState: unknown field index 255"},
    };
    for (const BadFrame& bad : cases) {
        SCOPED_TRACE(bad.what);
        GlobalState state;
        StateDecoder decoder(state);
        Prepare(decoder);
        const auto before = TreeToOrderedJson(state);
        const auto players = state.players.Values();
        NotificationLog log(decoder);
        auto error = decoder.ApplyPatch(FromHex(bad.hex));
        ASSERT_TRUE(error);
        EXPECT_NE(error.Message().find(bad.message), std::string::npos) << error.Message();
        EXPECT_EQ(error.Message().rfind("patch byte ", 0), 0U) << error.Message();
        EXPECT_EQ(TreeToOrderedJson(state), before);
        EXPECT_EQ(state.players.Values(), players); // the same records, in the same order
        EXPECT_EQ(log.Count(), 0U);
        // The decoder goes on with good frames.
        EXPECT_FALSE(decoder.ApplyPatch(Capture("018-s2c-room-patch-game-started.hex")));
    }
}

TEST(DecoderErrors, RemovalOfAKeyTheClientNeverHadIsAccepted) {
    GlobalState state;
    StateDecoder decoder(state);
    Prepare(decoder);
    NotificationLog log(decoder);
    ASSERT_FALSE(decoder.ApplyPatch(FromHex("0201a37a7a7ac0")));
    EXPECT_EQ(state.players.Count(), 2U);
    for (const json& event : log.Take()) {
        EXPECT_EQ(event["ev"], "onChange"); // no map notification for a key that was not there
    }
}

// Every prefix of every captured frame: refused without a trace, or (at a field boundary) applied.
TEST(DecoderErrors, EveryTruncationOfTheCapturedFramesIsHandled) {
    const auto lines = ReadJsonLines(DataPath("captures/expected.jsonl"));
    std::vector<std::vector<std::uint8_t>> frames;
    for (const json& line : lines) {
        frames.push_back(Capture(line["frame"]));
    }
    auto stateBefore = [&frames](std::size_t k, GlobalState& state, StateDecoder& decoder) {
        for (std::size_t i = 0; i < k; ++i) {
            ASSERT_FALSE(decoder.ApplyPatch(frames[i]));
        }
        (void)state;
    };
    for (std::size_t k = 0; k < frames.size(); ++k) {
        SCOPED_TRACE(lines[k]["frame"].get<std::string>());
        auto state = std::make_unique<GlobalState>();
        auto decoder = std::make_unique<StateDecoder>(*state);
        stateBefore(k, *state, *decoder);
        for (std::size_t length = 0; length < frames[k].size(); ++length) {
            const json before = TreeToJson(*state);
            NotificationLog log(*decoder);
            std::vector<std::uint8_t> prefix(frames[k].begin(),
                                             frames[k].begin() + static_cast<std::ptrdiff_t>(length));
            if (decoder->ApplyPatch(prefix)) {
                EXPECT_EQ(TreeToJson(*state), before) << "prefix of " << length << " bytes";
                EXPECT_EQ(log.Count(), 0U);
            } else {
                state = std::make_unique<GlobalState>();
                decoder = std::make_unique<StateDecoder>(*state);
                stateBefore(k, *state, *decoder);
            }
        }
    }
}

} // namespace
} // namespace schema_test

namespace schema_test {
namespace {

// In a map of int32 a c0 starts either a removal or a number (4800 is c0 12 00 00): the reading
// that lets the whole frame decode is the one taken.
TEST(DecoderErrors, AnInt32MapValueStartingWithC0IsReadByWhatTheRestOfTheFrameAllows) {
    struct Case {
        const char* what;
        const char* hex;
        bool bidKept;
        std::int32_t bid;
        std::int32_t money;
    };
    const Case cases[] = {
        {"a bid of 4800", "010405 0100 c0120000 c1c1", true, 4800, 1000},
        {"a bid of 4800, then a player change", "010405 0100 c0120000 c1c1 020100 04 2c010000 c1", true, 4800,
         300},
        // Read as a number, c0 c1 c1 02 would be followed by what looks like a field of the auction;
        // only the removal lets the rest decode.
        {"a removal, then a player change", "010405 0100 c0 c1c1 020100 04 2c010000 c1", false, 0, 300},
        {"a removal at the end", "010405 0100 c0 c1c1", false, 0, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GlobalState state;
        StateDecoder decoder(state);
        Prepare(decoder);
        for (const char* frame :
             {"018-s2c-room-patch-game-started.hex", "020-s2c-room-patch-turn-market.hex",
              "022-s2c-room-patch-items-add.hex", "024-s2c-room-patch-items-change.hex",
              "026-s2c-room-patch-items-remove.hex", "028-s2c-room-patch-auction-open.hex",
              "031-s2c-room-patch-auction-bid.hex"}) {
            ASSERT_FALSE(decoder.ApplyPatch(Capture(frame)));
        }
        ASSERT_EQ(state.matchState.auction.publicBids.Get("pwakvsemf"), 300);
        auto error = decoder.ApplyPatch(FromHex(c.hex));
        ASSERT_FALSE(error) << error.Message();
        EXPECT_EQ(state.matchState.auction.publicBids.Contains("pwakvsemf"), c.bidKept);
        EXPECT_EQ(state.matchState.auction.publicBids.Get("pwakvsemf"), c.bid);
        EXPECT_EQ(state.players.Get("pwakvsemf")->money, c.money);
    }
}

} // namespace
} // namespace schema_test
