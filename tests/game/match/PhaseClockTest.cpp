// The match's windows on this client's clock. The arithmetic as a table (the server's window counted
// down by half the round trip, a press by the other half and the send margin, both held within 0 and the
// window's length; the countdown on screen is the press's). Then the game scene on a scripted room: each
// timed screen shows the seconds a press has left, counted from when the client saw its phase (or its
// auction round, or its lock offer) begin, whenever the screen itself opened, never below 0, and "SOLD"
// once the auction has a winner; a destination pressed too late to reach the server is refused on the
// spot with "TOO LATE", and one the server did not take floats "NOT ACCEPTED" over its place once the
// lock round begins.
#include "game/match/PhaseClock.h"

#include "GameSceneFixture.h"
#include "engine/Button.h"
#include "engine/Label.h"
#include "game/auction/CountdownTimer.h"
#include "game/destinations/DumpsterPopup.h"
#include "game/destinations/LocationButton.h"
#include "game/scenes/WidgetNames.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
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

// Turn 1's decision phase is seen at once (no turn change): with a 1 s round trip and 5 s on the server,
// the last press that arrives in time is 3.85 s in.
TEST_F(PhaseClockSceneTest, APressTooLateToReachTheServerIsRefusedOnTheSpot) {
    Load({.name = "Ana", .money = 100, .gas = 10});
    Decide(1); // 0.3 s in
    auto* clock = engine::FindObjectOfType<PhaseClock>();
    ASSERT_NE(clock, nullptr);
    EXPECT_NEAR(clock->SecondsLeft(PhaseClock::Window::Decision), 4.2, 0.05);
    EXPECT_NEAR(clock->Phase().secondsLeft, 3.55, 0.05) << "the ring counts to the last press";
    RunSeconds(3.3); // 3.6 s in
    EXPECT_GT(clock->Phase().secondsLeft, 0.0f);
    Place("DUMPSTER")->OnPress();
    EXPECT_EQ(room.SentNames(), std::vector<std::string>{"DUMPSTER"});
    EXPECT_EQ(Floating("DUMPSTER"), "");
    RunSeconds(0.4); // 4.0 s in
    EXPECT_EQ(clock->Phase().secondsLeft, 0.0f) << "0 once a press no longer reaches the server";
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

class PhaseClockTest : public GameSceneFixture {
public:
    // The rows of the table below play their scripts through these.
    using GameSceneFixture::room;
    using GameSceneFixture::RunSeconds;

    PhaseClockTest() {
        auto& parameters = assets.roomReference.ServerGameConfig.gameParameters;
        parameters.decisionTimeout = 15000;
        parameters.lockTimeout = 5000;
        parameters.actionTimeout = 20000;
        parameters.lockCost = 1;
    }

    void Act(const std::string& action, std::int32_t heldVases = 0) {
        room.Patch([&] {
            room.SetPlayerField("p1", "action", action);
            room.SetPlayerField("p2", "action", action);
            room.SetMapEntry("players.p1.items", "vase", heldVases + 1);
            room.SetPlayerField("p1", "lastDumpsterItem", "vase");
        });
        room.Set("matchState.turnState", "ACTION");
    }
    void OpenAuction() {
        room.Patch([&] {
            const char* lot[] = {"vase", "clock", "robot", "ring", "radio"};
            for (int k = 0; k < 5; ++k) {
                room.SetMapEntry("matchState.auction.items", std::to_string(k), lot[k]);
            }
            room.Set("matchState.auction.minimumBid", 250);
            room.Set("matchState.auction.duration", 10000);
            room.Set("matchState.auction.round", 0);
            room.Set("matchState.auction.winner", "");
            room.Set("matchState.auction.status", "OPEN");
        });
        Act("AUCTION");
        // The server opens the bidding, and starts the round's timer, with the action phase.
        room.Set("matchState.auction.status", "BIDDING");
    }
    void Draw() {
        room.Patch([&] {
            room.SetMapEntry("matchState.auction.publicBids", "p1", 300);
            room.SetMapEntry("matchState.auction.publicBids", "p2", 300);
            room.Set("matchState.auction.minimumBid", 400);
            room.Set("matchState.auction.duration", 5000);
            room.Set("matchState.auction.round", 1);
        });
    }
    void OfferLock() {
        room.Set("matchState.turnState", "LOCK");
        room.Patch([&] {
            room.SetMapEntry("matchState.lockStates.1:BUYER.playerOrder", "0", "p1");
            room.SetMapEntry("matchState.lockStates.1:BUYER.playerOrder", "1", "p2");
            room.Set("matchState.lockStates.1:BUYER.lockingIndex", 0);
        });
    }

    // The digits of the countdown under the active object `holder`.
    static std::string Shown(const char* holder) {
        engine::GameObject* object = Active(holder);
        if (object == nullptr) {
            return std::string("no ") + holder;
        }
        auto* timer = object->GetComponentInChildren<CountdownTimer>();
        if (timer == nullptr || !timer->gameObject()->activeInHierarchy()) {
            return std::string("no countdown in ") + holder;
        }
        return timer->timerText->text;
    }
};

TEST_F(PhaseClockTest, EveryCountdownCountsFromWhenItsPhaseWasSeen) {
    struct Row {
        const char* what;
        std::function<void(PhaseClockTest&)> play; // from the decision phase of turn 1, 0.3 s in
        const char* holder;                        // the screen that shows the countdown
        const char* shown;
    };
    const std::vector<Row> rows = {
        // The seconds are rounded up: 15 s of decision, 3.05 s gone, 11.8 s to press.
        {"decision, 3 s in", [](PhaseClockTest& t) { t.RunSeconds(2.75); }, "DecisionTimer", "12"},
        // The last second in which a press still counts reads 1 (0.35 s left), and 0 once presses stop.
        {"decision, in its last second", [](PhaseClockTest& t) { t.RunSeconds(14.2); }, "DecisionTimer", "1"},
        {"decision, as presses stop", [](PhaseClockTest& t) { t.RunSeconds(14.6); }, "DecisionTimer", "0"},
        {"decision, past its end", [](PhaseClockTest& t) { t.RunSeconds(16.0); }, "DecisionTimer", "0"},
        // A 1 s round trip takes a second off: 15 - 3.05 - 1 - 0.15 s.
        {"decision over a slow connection",
         [](PhaseClockTest& t) {
             t.room.SetRoundTrip(1.0);
             t.RunSeconds(2.75);
         },
         "DecisionTimer", "11"},
        // The popups open a second into the action phase: 20 - 1.1 s.
        {"dumpster",
         [](PhaseClockTest& t) {
             t.Act("DUMPSTER");
             t.RunSeconds(1.1);
         },
         WidgetNames::DumpsterPopup, "19"},
        {"sale",
         [](PhaseClockTest& t) {
             t.Act("BUYER");
             t.RunSeconds(1.1);
         },
         WidgetNames::SellPopup, "19"},
        // The discard view opens once the find is confirmed, 3 s into the action.
        {"discard",
         [](PhaseClockTest& t) {
             t.Act("DUMPSTER", 8);
             t.RunSeconds(3.0);
             engine::FindObjectOfType<DumpsterPopup>()->confirmButton->onClick.Invoke();
             t.RunSeconds(0.2);
         },
         WidgetNames::DiscardView, "17"},
        // 5 s to decide a lock, the offer on screen 0.6 s after it was made.
        {"lock offer",
         [](PhaseClockTest& t) {
             t.OfferLock();
             t.RunSeconds(0.6);
         },
         WidgetNames::LockOfferPopup, "5"},
        {"lock ring",
         [](PhaseClockTest& t) {
             t.OfferLock();
             t.RunSeconds(2.2);
         },
         "DecisionTimer", "3"},
        // The first round runs from the action phase's start: 10 - 1.1 s.
        {"auction",
         [](PhaseClockTest& t) {
             t.OpenAuction();
             t.RunSeconds(1.1);
         },
         WidgetNames::AuctionPopup, "9"},
        // Over a 2 s round trip: 10 - 1.1 - 2 - 0.15 s.
        {"auction over a slow connection",
         [](PhaseClockTest& t) {
             t.room.SetRoundTrip(2.0);
             t.OpenAuction();
             t.RunSeconds(1.1);
         },
         WidgetNames::AuctionPopup, "7"},
        // The next round runs from the draw, while the tied bids are on screen for 2 s: 5 - 2.2 s.
        {"auction after a draw",
         [](PhaseClockTest& t) {
             t.OpenAuction();
             t.RunSeconds(1.5);
             t.Draw();
             t.RunSeconds(2.2);
         },
         WidgetNames::AuctionPopup, "3"},
        {"auction sold",
         [](PhaseClockTest& t) {
             t.OpenAuction();
             t.RunSeconds(1.5);
             t.room.Patch([&] {
                 t.room.SetMapEntry("matchState.auction.publicBids", "p2", 300);
                 t.room.Set("matchState.auction.winner", "p2");
             });
             t.RunSeconds(0.5);
         },
         WidgetNames::AuctionPopup, "SOLD"},
        // A round the server let run out while the popup waited: 0, not below.
        {"auction past its end",
         [](PhaseClockTest& t) {
             t.OpenAuction();
             t.RunSeconds(12.0);
         },
         WidgetNames::AuctionPopup, "0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Load({.name = "Ana", .money = 1000, .gas = 10, .lockTokens = 1});
        Decide(1);
        row.play(*this);
        EXPECT_EQ(Shown(row.holder), row.shown);
        EXPECT_EQ(log.Errors().size(), 0u) << ErrorText();
        room.SetRoundTrip(0.0);
        EndMatch(); // the next row's decision phase begins anew
    }
}

// A decision phase begins the next action phase afresh, even under a turn number already seen (a state
// rewound): the action's countdown does not carry on from the earlier one.
TEST_F(PhaseClockTest, AnActionPhaseAfterADecisionPhaseCountsAfreshUnderTheSameTurnNumber) {
    Load({.name = "Ana", .money = 1000, .gas = 10, .lockTokens = 1});
    Decide(1);
    Act("DUMPSTER");
    RunSeconds(5.0);
    room.Set("matchState.turnState", "DECISION");
    RunSeconds(1.0);
    room.Set("matchState.turnState", "ACTION");
    RunSeconds(0.5);
    PhaseClock* clock = PhaseClock::Find();
    ASSERT_NE(clock, nullptr);
    EXPECT_NEAR(clock->Action().secondsLeft, 20.0 - 0.5 - PhaseDeadline::SendMargin, 0.05);
    EXPECT_EQ(log.Errors().size(), 0u) << ErrorText();
}

// After the auction closes the server keeps the action phase for its results time (AUCTION_RESULTS_MS, from
// the configuration), so the winner's discard view counts to that, not to the action's own end; a close
// that comes early leaves the action's own end, and a status left over from an earlier turn changes
// nothing.
TEST_F(PhaseClockTest, TheActionPhaseLastsTheResultsTimeAfterTheAuctionCloses) {
    struct Case {
        const char* what;
        std::int32_t resultsMs; // as the configuration gives it; 0: not given
        double closedAt;        // seconds into the action phase; < 0: no close seen in this turn
        double left;            // what a press has left 0.5 s after the close (or 18.5 s in)
    };
    const std::vector<Case> cases = {
        {"closed 18 s into 20 s: 7 s more from the close", 7000, 18.0, 7.0 - 0.5},
        {"closed 5 s in: the action's own end comes later", 7000, 5.0, 20.0 - 5.5},
        {"no results time in the configuration: the action's own end", 0, 18.0, 20.0 - 18.5},
        {"a close left from an earlier turn", 7000, -1.0, 20.0 - 18.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        assets.roomReference.ServerGameConfig.gameParameters.auctionResults = c.resultsMs;
        Load({.name = "Ana", .money = 1000, .gas = 10, .lockTokens = 1});
        Decide(1);
        if (c.closedAt >= 0.0) {
            OpenAuction();
            RunSeconds(c.closedAt);
            room.Patch([&] {
                room.SetMapEntry("matchState.auction.publicBids", "p2", 300);
                room.Set("matchState.auction.winner", "p2");
                room.Set("matchState.auction.status", "CLOSED");
            });
        } else {
            room.Set("matchState.auction.status", "CLOSED");
            Act("DUMPSTER");
            RunSeconds(18.0);
        }
        RunSeconds(0.5);
        PhaseClock* clock = PhaseClock::Find();
        ASSERT_NE(clock, nullptr);
        EXPECT_NEAR(clock->Action().secondsLeft, c.left - PhaseDeadline::SendMargin, 0.06);
        EXPECT_EQ(log.Errors().size(), 0u) << ErrorText();
        engine::SceneManager::LoadScene("LobbyScene");
        engine->RunFrames(2);
        room.Patch([&] {
            room.RemovePlayer("p1");
            room.RemovePlayer("p2");
            room.Set("matchState.auction.status", "");
            room.Set("matchState.turnState", "");
        });
    }
}

// The round trip counts in steps of 10 ms: a loopback's 1 ms is none, so a match and its replay (which
// has no pings) draw the same countdown.
TEST_F(PhaseClockTest, TheRoundTripCountsInStepsOfTenMilliseconds) {
    Load({.name = "Ana", .money = 1000, .gas = 10, .lockTokens = 1});
    Decide(1);
    PhaseClock* clock = PhaseClock::Find();
    ASSERT_NE(clock, nullptr);
    const std::pair<double, double> rows[] = {
        {0.0, 0.0}, {0.001, 0.0}, {0.0049, 0.0}, {0.016, 0.02}, {0.4, 0.4}};
    for (const auto& [measured, counted] : rows) {
        room.SetRoundTrip(measured);
        EXPECT_DOUBLE_EQ(clock->RoundTrip(), counted) << measured;
    }
    room.SetRoundTrip(0.0);
}

// What the screens show: the seconds a press has left, so 0 exactly when a press stops counting.
TEST(PhaseClockCountdownTest, SecondsLeftCountToTheLastPressAndStayWithinTheDuration) {
    struct Row {
        float duration;
        double seenAt, now, roundTrip;
        float left;
    };
    const std::vector<Row> rows = {
        {10.0f, 5.0, 5.0, 0.0, 9.85f}, // the send margin, before the first pong
        {10.0f, 5.0, 7.5, 0.0, 7.35f},  {10.0f, 5.0, 7.5, 1.0, 6.35f}, // a 1 s round trip: a second less
        {10.0f, 5.0, 13.85, 1.0, 0.0f}, // the last press that counts: 0, while the server has 0.65 s
        {10.0f, 5.0, 15.0, 0.0, 0.0f},  {10.0f, 5.0, 40.0, 0.0, 0.0f}, // long gone: 0, not below
        {10.0f, 5.0, 4.0, 0.0, 10.0f}, // a clock read before the sighting: never more than the duration
        {10.0f, 5.0, 5.0, 30.0, 0.0f}, // a round trip longer than the window
        {0.0f, 5.0, 6.0, 0.0, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.duration << " s seen at " << row.seenAt << ", now " << row.now
                                        << ", round trip " << row.roundTrip);
        const float left = PhaseClock::SecondsLeft(row.duration, row.seenAt, row.now, row.roundTrip);
        EXPECT_NEAR(left, row.left, 1e-5);
        const PhaseDeadline window(row.seenAt, row.duration);
        // Never above what the server has left; 0 from the moment a press no longer reaches it.
        EXPECT_LE(left, window.SecondsLeft(row.now, row.roundTrip) + 1e-6);
        if (window.Begun() && left <= 0.0f) {
            EXPECT_FALSE(window.Reachable(row.now + 0.01, row.roundTrip));
        }
    }
}

} // namespace
} // namespace Korvadel::Testing
