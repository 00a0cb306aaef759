// ConnectionProblem: the room client's failure texts in a player's words, naming the address.
#include "game/match/ConnectionProblem.h"

#include <gtest/gtest.h>

#include <string>

using Korvadel::ConnectionProblem;

namespace {

struct Case {
    const char* detail;
    // Only matters for a detail without a recognised cause: the upgrade row has it true and still
    // expects the timeout sentence, while the close with code 1006 needs it for "was lost" instead
    // of "Could not connect".
    bool wasConnected;
    const char* expected;
};

} // namespace

TEST(ConnectionProblem, SaysWhatFailedAtWhichAddress) {
    const Case cases[] = {
        {"connecting to 10.0.0.5:2567 failed: Connection refused", false,
         "The game server at 10.0.0.5:2567 refused the connection. Is it running?"},
        {"connecting to 10.0.0.5:2567 failed: The socket was timed out", false,
         "The game server at 10.0.0.5:2567 did not answer in time."},
        {"upgrading 10.0.0.5:2567 failed: Connection timed out", true,
         "The game server at 10.0.0.5:2567 did not answer in time."},
        {"resolving 10.0.0.5:2567 failed: Host not found (authoritative)", false,
         "The address 10.0.0.5:2567 of the game server could not be found."},
        {"the server closed the connection, code 1006", true,
         "The connection to the game server at 10.0.0.5:2567 was lost. (the server closed the connection, "
         "code "
         "1006)"},
        {"a masked frame from the server", false,
         "Could not connect to the game server at 10.0.0.5:2567. (a masked frame from the server)"},
        {"", false, "Could not connect to the game server at 10.0.0.5:2567."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ConnectionProblem::Describe("10.0.0.5:2567", c.detail, c.wasConnected), c.expected)
            << c.detail;
    }
    EXPECT_EQ(ConnectionProblem::AddressOf("ws://127.0.0.1:9"), "127.0.0.1:9");
    EXPECT_EQ(ConnectionProblem::AddressOf("127.0.0.1:9"), "127.0.0.1:9");
}
