// The readers of the server's log lines that the end-to-end tests rely on: a line they misread would make
// those tests look at nothing and pass.
#include "LogLines.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace Korvadel::Testing;

// Feeds literal log lines to the parsers and compares each field, with no server running. The
// first test runs a table through ParseCommandLine, where an empty optional marks a line that must
// be rejected; the second checks event lines, the endpoint and the word and number searches.
// Arguments may hold spaces and a refusal reason may contain "accepted", so the outcome has to be
// found from the end of the line.
TEST(LogLines, CommandLinesSplitIntoRoomPlayerCommandArgumentsAndOutcome) {
    struct Case {
        const char* line;
        std::optional<CommandLine> parsed;
    };
    const Case cases[] = {
        {"room r1 cmd p7 ready null accepted", CommandLine{"r1", "p7", "ready", "null", "accepted"}},
        {R"(room r1 cmd p7 bid {"value": 300} accepted)",
         CommandLine{"r1", "p7", "bid", R"({"value": 300})", "accepted"}},
        {"room r1 cmd bot-2 DUMPSTER null refused: not your turn",
         CommandLine{"r1", "bot-2", "DUMPSTER", "null", "refused: not your turn"}},
        {"room r1 cmd p7 sell [1, 2] refused: the offer was accepted already",
         CommandLine{"r1", "p7", "sell", "[1, 2]", "refused: the offer was accepted already"}},
        {"room r1 cmd p7 ready null", std::nullopt},              // no outcome
        {"room r1 event join {\"player\":\"p7\"}", std::nullopt}, // an event
        {"server listening 127.0.0.1:2567 seed 7", std::nullopt},
        {"room r1 cmd p7", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::optional<CommandLine> parsed = ParseCommandLine(c.line);
        // Ends the whole test on a mismatch, so the field checks below never dereference an empty
        // expectation.
        ASSERT_EQ(parsed.has_value(), c.parsed.has_value());
        if (parsed) {
            EXPECT_EQ(parsed->room, c.parsed->room);
            EXPECT_EQ(parsed->player, c.parsed->player);
            EXPECT_EQ(parsed->command, c.parsed->command);
            EXPECT_EQ(parsed->args, c.parsed->args);
            EXPECT_EQ(parsed->outcome, c.parsed->outcome);
        }
    }
}

TEST(LogLines, EventLinesTheListeningLineWordsAndNumbers) {
    const auto join = ParseEventLine(R"(room r1 event join {"player":"p7","name":"E2E Tester"})");
    ASSERT_TRUE(join);
    EXPECT_EQ(join->room, "r1");
    EXPECT_EQ(join->name, "join");
    EXPECT_EQ(join->details, R"({"player":"p7","name":"E2E Tester"})");
    // Has enough words for an event, so it is the third word, "cmd", that rejects it.
    EXPECT_FALSE(ParseEventLine("room r1 cmd p7 ready null accepted"));
    // "ended" has no space after it, so only three of the four leading words are complete.
    EXPECT_FALSE(ParseEventLine("room r1 event ended")); // no details

    EXPECT_EQ(ListeningEndpoint("server listening 127.0.0.1:40123 seed 7"), "127.0.0.1:40123");
    // "soon" is taken as the endpoint word, then dropped for having no colon.
    EXPECT_EQ(ListeningEndpoint("server listening soon"), "");
    EXPECT_EQ(ListeningEndpoint("room r1 event join {}"), "");

    const std::string summary =
        "[play] match 1 ended: turns 3, rank 2, money $-150, items held 1, discarded 2";
    // The sign is read after the "$", and the digits stop at the comma.
    EXPECT_EQ(NumberAfter(summary, "money $"), -150);
    EXPECT_EQ(NumberAfter(summary, "items held "), 1);
    EXPECT_EQ(NumberAfter(summary, "discarded "), 2);
    EXPECT_EQ(NumberAfter(summary, "rank"), std::nullopt); // a space, not a digit, follows
    EXPECT_EQ(NumberAfter(summary, "bids "), std::nullopt);
    EXPECT_EQ(WordAfter("1.5 play channel=3 volume=0.8 loop=1 x.ogg", "volume="), "0.8");
    // A marker at the very end gives the same empty word as a missing one.
    EXPECT_EQ(WordAfter("volume=", "volume="), "");
}
