// Server frames of the room protocol: captured frames, the two-frame scheme, malformed frames.
#include "net/FrameParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds frames written as hex text to the parser and checks the message each call returns. The
// parser keeps state between calls: a one-byte code frame makes it wait, and the next frame is
// then taken whole as the payload. The tests therefore reuse one parser across frames to show that
// a finished or failed message leaves nothing behind for the next.
std::vector<std::uint8_t> Hex(const std::string& hex) {
    std::vector<std::uint8_t> bytes;
    // Stops before an unpaired last digit, and an empty string gives an empty frame.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

using Kind = net::ServerMessage::Kind;

TEST(FrameParser, ReadsTheCapturedSingleFrameMessages) {
    net::FrameParser parser;
    // Code 01, then the length 09, then nine bytes of text.
    const auto userId = Hex("010978717957325570346c");
    net::ServerMessage message = parser.Parse(userId);
    EXPECT_EQ(message.kind, Kind::UserId);
    EXPECT_EQ(message.text, "xqyW2Up4l");

    // After code 09 comes the request id 01, then two strings, each led by its own length byte.
    const auto reply = Hex("0901"
                           "09"
                           "49502d655f6e4d6868"
                           "09"
                           "5332654a4e32656d53");
    message = parser.Parse(reply);
    EXPECT_EQ(message.kind, Kind::JoinReply);
    EXPECT_EQ(message.requestId, 1);
    EXPECT_EQ(message.roomId, "IP-e_nMhh");
    EXPECT_EQ(message.processId, "S2eJN2emS");

    // Servers before 0.10.4 send no process id.
    const auto oldReply = Hex("09fe"
                              "03"
                              "616263");
    // The id byte fe must come back as 254, so it is read as unsigned. The frame ends right after
    // the three-byte room id, which leaves the process id empty rather than causing an error.
    message = parser.Parse(oldReply);
    EXPECT_EQ(message.kind, Kind::JoinReply);
    EXPECT_EQ(message.requestId, 254);
    EXPECT_EQ(message.processId, "");

    const auto joinRoom = Hex("0a"
                              "09"
                              "7077616b7673656d66"
                              "06"
                              "736368656d61"
                              "000707");
    // Two strings with length bytes, 9 and 6, are followed by 00 07 07, which has no length of its
    // own: the payload is whatever remains.
    message = parser.Parse(joinRoom);
    EXPECT_EQ(message.kind, Kind::JoinRoom);
    EXPECT_EQ(message.text, "pwakvsemf");
    EXPECT_EQ(message.serializerId, "schema");
    EXPECT_EQ(message.payload.size(), 3u);

    // JOIN_ERROR's length byte wraps above 255 bytes: the rest of the frame is the message.
    std::vector<std::uint8_t> longError = {0x0b, 44};
    // 300 - 256 = 44, so a parser that trusted the length byte would return only 44 of the 300
    // characters.
    longError.insert(longError.end(), 300, 'x');
    message = parser.Parse(longError);
    EXPECT_EQ(message.kind, Kind::JoinError);
    EXPECT_EQ(message.text, std::string(300, 'x'));
}

TEST(FrameParser, TakesTheFrameAfterACodeFrameAsItsPayload) {
    net::FrameParser parser;
    const struct {
        std::uint8_t code;
        Kind kind;
    } cases[] = {{0x0d, Kind::RoomData},
                 {0x0e, Kind::RoomState},
                 {0x0f, Kind::RoomStatePatch},
                 {0x14, Kind::RoomList}};
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> code = {c.code};
        // The code frame alone yields no message; its kind shows only on the message made from the
        // next frame.
        EXPECT_EQ(parser.Parse(code).kind, Kind::None);
        EXPECT_TRUE(parser.AwaitingPayload());
        // The payload may itself look like a code or a JOIN_ROOM frame.
        const std::vector<std::uint8_t> payload = {0x0a, 0x01};
        net::ServerMessage message = parser.Parse(payload);
        EXPECT_EQ(message.kind, c.kind);
        EXPECT_EQ(message.payload.size(), 2u);
        EXPECT_FALSE(parser.AwaitingPayload());
    }
    // An empty frame is an error on its own, but after a code frame it is a valid payload of no
    // bytes.
    const std::vector<std::uint8_t> code = {0x0e};
    const std::vector<std::uint8_t> empty;
    parser.Parse(code);
    net::ServerMessage message = parser.Parse(empty);
    EXPECT_EQ(message.kind, Kind::RoomState);
    EXPECT_TRUE(message.payload.empty());
}

TEST(FrameParser, GivesOneErrorPerMalformedFrameAndRecovers) {
    const struct {
        // A length byte that promises more than the frame holds counts as truncated: 0109616263
        // announces nine bytes and carries three. An unknown code in a one-byte frame, such as 00,
        // also takes the following frame with it, while 2a0000 is complete in itself.
        std::vector<std::string> frames; // the last one produces the error
        const char* error;
    } cases[] = {
        {{""}, "empty frame"},
        {{"01"}, "truncated USER_ID"},
        {{"0109616263"}, "truncated USER_ID"},
        {{"09"}, "truncated JOIN_REQUEST"},
        {{"0901"}, "truncated JOIN_REQUEST"},
        {{"090105616263"}, "truncated JOIN_REQUEST"},
        {{"0901036162630561"}, "truncated process id"},
        {{"0a"}, "truncated JOIN_ROOM"},
        {{"0a0161"}, "truncated JOIN_ROOM"},
        {{"0a016106736368"}, "truncated JOIN_ROOM"},
        {{"0d00"}, "code frame 0x0d of 2 bytes"},
        {{"2a0000"}, "unknown protocol code 0x2a"},
        {{"00", "0102"}, "unknown protocol code 0x00 (its payload of 2 bytes was skipped)"},
        {{"ff", ""}, "unknown protocol code 0xff"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames.back());
        net::FrameParser parser;
        net::ServerMessage message;
        for (const auto& hex : c.frames) {
            const auto bytes = Hex(hex);
            // Each call overwrites the message, so only the result of the row's last frame is
            // checked.
            message = parser.Parse(bytes);
        }
        EXPECT_EQ(message.kind, Kind::Error);
        // Looks for a part of the text, so the parser's message may say more than the row does.
        EXPECT_NE(message.text.find(c.error), std::string::npos) << message.text;
        EXPECT_FALSE(parser.AwaitingPayload());
        // The next frame is read normally.
        const auto next = Hex("0103616263");
        // If the parser were still waiting for a payload, this frame would be swallowed instead of
        // giving the user id abc.
        message = parser.Parse(next);
        EXPECT_EQ(message.kind, Kind::UserId);
        EXPECT_EQ(message.text, "abc");
    }
}

} // namespace
