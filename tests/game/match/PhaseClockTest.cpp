// The deadlines of the match's windows on this client's clock: the arithmetic as a table (the server's
// window counted down by half the round trip, a press by the other half and the send margin, both held
// within 0 and the window's length), then the game scene on a scripted room: a destination pressed too
// late to reach the server is refused on the spot with "TOO LATE", and one the server did not take
// floats "NOT ACCEPTED" over its place once the lock round begins.
#include "game/match/PhaseClock.h"

#include "GameSceneFixture.h"
#include "engine/Label.h"
#include "game/destinations/LocationButton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Korvadel::Testing {
namespace {

TEST(PhaseDeadlineTest, TheWindowEndsHalfARoundTripEarlyAndAPressHalfARoundTripBeforeThat) {
    struct Case {
        const char* what;
        PhaseDeadline window;
        double roundTrip;
        double now;
        double left;    // SecondsLeft
        double toPress; // SecondsToPress
        bool reachable;
    };
    const PhaseDeadline fiveSeconds(10.0, 5.0); // seen at 10 s, 5 s on the server
    const std::vector<Case> cases = {
        {"no round trip yet: the whole window, less the margin to press", fiveSeconds, 0.0, 10.0, 5.0, 4.85,
         true},
        {"a 1 s round trip: the server's end is 0.5 s nearer, a press's 1 s", fiveSeconds, 1.0, 10.0, 4.5,
         3.85, true},
        {"the last moment a press arrives", fiveSeconds, 1.0, 13.85, 0.65, 0.0, true},
        {"just after it: too late, though the server's window still runs", fiveSeconds, 1.0, 13.9, 0.6, 0.0,
         false},
        {"past the end: never below 0", fiveSeconds, 1.0, 16.0, 0.0, 0.0, false},
        {"a clock before the sighting: never above the window's length", fiveSeconds, 0.0, 9.0, 5.0, 5.0,
         true},
        {"a round trip longer than the window: nothing left", fiveSeconds, 12.0, 10.0, 0.0, 0.0, false},
        {"no window begun: nothing left, and the server decides", PhaseDeadline(), 1.0, 10.0, 0.0, 0.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(c.window.SecondsLeft(c.now, c.roundTrip), c.left, 1e-9);
        EXPECT_NEAR(c.window.SecondsToPress(c.now, c.roundTrip), c.toPress, 1e-9);
        EXPECT_EQ(c.window.Reachable(c.now, c.roundTrip), c.reachable);
    }
}

class PhaseClockSceneTest : public GameSceneFixture {
protected:
    PhaseClockSceneTest() {
        auto& parameters = assets.roomReference.ServerGameConfig.gameParameters;
        parameters.decisionTimeout = 5000;
        parameters.lockTimeout = 3000;
        room.SetRoundTrip(1.0);
    }

    static LocationButton* Place(const char* location) { return LocationButton::Find(location); }
    static std::string Floating(const char* location) {
        engine::Label* message = Place(location)->notEnoighGasFeedback;
        return message->gameObject()->activeSelf() ? message->text : std::string();
    }
};

// Turn 1's decision phase is seen at once (no turn change), and counted from the start of the frame
// before (the change may have waited a whole 0.1 s frame to be read): with a 1 s round trip and 5 s on
// the server, the last press that arrives in time is 3.75 s in.
TEST_F(PhaseClockSceneTest, APressTooLateToReachTheServerIsRefusedOnTheSpot) {
    Load({.name = "Ana", .money = 100, .gas = 10});
    Decide(1); // 0.3 s in
    auto* clock = engine::FindObjectOfType<PhaseClock>();
    ASSERT_NE(clock, nullptr);
    EXPECT_NEAR(clock->SecondsLeft(PhaseClock::Window::Decision), 4.1, 0.05);
    RunSeconds(3.3); // 3.6 s in
    Place("DUMPSTER")->OnPress();
    EXPECT_EQ(room.SentNames(), std::vector<std::string>{"DUMPSTER"});
    EXPECT_EQ(Floating("DUMPSTER"), "");
    RunSeconds(0.4); // 4.0 s in
    Place("BUYER")->OnPress();
    EXPECT_EQ(room.SentNames(), std::vector<std::string>{"DUMPSTER"}) << "nothing more goes out";
    EXPECT_EQ(Floating("BUYER"), LocationButton::TooLateText);
    // The message rises and fades, and the place's own words come back.
    RunSeconds(1.2);
    EXPECT_EQ(Floating("BUYER"), "");
    EXPECT_EQ(Place("BUYER")->notEnoighGasFeedback->text, "NOT ENOUGH GAS");
}

TEST_F(PhaseClockSceneTest, ADestinationTheServerDidNotTakeIsShownOnceTheLockRoundBegins) {
    struct Case {
        const char* what;
        const char* taken; // the local player's action as the lock round begins
        const char* shown; // over the dumpster
    };
    const std::vector<Case> cases = {
        {"taken", "DUMPSTER", ""},
        {"refused: the action stays blank", "", LocationButton::NotTakenText},
        {"another place than the last pressed", "BUYER", LocationButton::NotTakenText},
    };
    // Time enough for every press after the turn change.
    assets.roomReference.ServerGameConfig.gameParameters.decisionTimeout = 15000;
    Load({.name = "Ana", .money = 100, .gas = 10});
    for (int turn = 1; turn <= static_cast<int>(cases.size()); ++turn) {
        const Case& c = cases[turn - 1];
        SCOPED_TRACE(c.what);
        Decide(turn);
        Place("DUMPSTER")->OnPress();
        room.SetPlayerField("p1", "action", c.taken);
        room.Set("matchState.turnState", "LOCK");
        EXPECT_EQ(Floating("DUMPSTER"), c.shown);
        room.Set("matchState.turnState", "ACTION");
        RunSeconds(1.2);
    }
}

} // namespace
} // namespace Korvadel::Testing
