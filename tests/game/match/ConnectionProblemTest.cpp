// ConnectionProblem: the room client's failure texts in a player's words: what happened and what to do,
// never an address or the client's own error text.
#include "game/match/ConnectionProblem.h"

#include <gtest/gtest.h>

#include <string>

using Korvadel::ConnectionProblem;

namespace {

// Each row pairs a raw failure text and the connected flag with the whole sentence that Describe
// must return, so a change in wording or punctuation fails the test. The loop in the first test
// feeds the rows through one by one; the texts for a lost match go through DescribeRoom and are
// compared with literals instead.
struct Case {
    const char* detail;
    // Does not decide the sentence alone: a timeout gives the same advice in the row with false
    // and in the row with true.
    bool wasConnected;
    const char* expected;
};

} // namespace

TEST(ConnectionProblem, SaysWhatFailedInPlainWords) {
    // The first two rows share their "connecting to" opening, so the reason after "failed:" has to
    // pick the sentence. The two timeout rows word it differently and must still end alike; an
    // unknown text and an empty one share the general fallback.
    const Case cases[] = {
        {"connecting to 10.0.0.5:2567 failed: Connection refused", false,
         "The game server is not answering. Check that it is running, then try again."},
        {"connecting to 10.0.0.5:2567 failed: The socket was timed out", false,
         "The game server took too long to answer. Check your connection, then try again."},
        {"upgrading 10.0.0.5:2567 failed: Connection timed out", true,
         "The game server took too long to answer. Check your connection, then try again."},
        {"resolving 10.0.0.5:2567 failed: Host not found (authoritative)", false,
         "The game server could not be found. Check your network, then try again."},
        {"the connection to 127.0.0.1:2599 was lost: End of file", true,
         "The connection to the game server was lost. Try again to reconnect."},
        {"a masked frame from the server", false,
         "Could not reach the game server. Check your connection, then try again."},
        {"", false, "Could not reach the game server. Check your connection, then try again."},
    };
    for (const Case& c : cases) {
        const std::string said = ConnectionProblem::Describe(c.detail, c.wasConnected);
        EXPECT_EQ(said, c.expected) << c.detail;
        // Independent of the expected texts: these still fail if someone edits an address into a
        // row's sentence. The two hosts are the ones used in the table.
        EXPECT_EQ(said.find("127.0.0.1"), std::string::npos);
        EXPECT_EQ(said.find("10.0.0.5"), std::string::npos);
    }
    // The scheme is cut off and the port stays; a bare host and port comes back unchanged.
    EXPECT_EQ(ConnectionProblem::AddressOf("ws://127.0.0.1:9"), "127.0.0.1:9");
    EXPECT_EQ(ConnectionProblem::AddressOf("127.0.0.1:9"), "127.0.0.1:9");
}

TEST(ConnectionProblem, ALostMatchSaysSoWithoutTheCloseCode) {
    EXPECT_EQ(ConnectionProblem::DescribeRoom("the connection closed (code 1006)"),
              "The match was lost. Press PLAY to join another one.");
    EXPECT_EQ(ConnectionProblem::DescribeRoom("the room is full"),
              "The match was full. Press PLAY to join another one.");
    // An empty reason gives the same sentence as a closed connection, never a dangling colon.
    EXPECT_EQ(ConnectionProblem::DescribeRoom(""), "The match was lost. Press PLAY to join another one.");
    // A seat not taken back says why, without the seconds the client waited.
    EXPECT_EQ(
        ConnectionProblem::DescribeRoom("the connection to the game server did not come back within 24 s"),
        "The match was lost: the connection did not come back in time. Press PLAY to join another one.");
    EXPECT_EQ(
        ConnectionProblem::DescribeRoom("the game server no longer holds your seat"),
        "The match was lost: the game server no longer kept your seat. Press PLAY to join another one.");
}
