// The countdowns of the match against a scripted room in the real game scene: each timed screen shows
// the seconds left counted from when the client saw its phase (or its auction round, or its lock offer)
// begin, whenever the screen itself opened, never below 0, and "SOLD" once the auction has a winner.
#include "game/match/PhaseClock.h"

#include "GameSceneFixture.h"
#include "engine/Button.h"
#include "engine/Label.h"
#include "game/auction/CountdownTimer.h"
#include "game/destinations/DumpsterPopup.h"
#include "game/scenes/WidgetNames.h"

#include <functional>
#include <string>
#include <vector>

namespace Korvadel::Testing {
namespace {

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
        });
        Act("AUCTION");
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
        // 15 s of decision, 3.05 s gone.
        {"decision, 3 s in", [](PhaseClockTest& t) { t.RunSeconds(2.75); }, "DecisionTimer", "11"},
        {"decision, past its end", [](PhaseClockTest& t) { t.RunSeconds(16.0); }, "DecisionTimer", "0"},
        // The popups open a second into the action phase: 20 - 1.1 s.
        {"dumpster",
         [](PhaseClockTest& t) {
             t.Act("DUMPSTER");
             t.RunSeconds(1.1);
         },
         WidgetNames::DumpsterPopup, "18"},
        {"sale",
         [](PhaseClockTest& t) {
             t.Act("BUYER");
             t.RunSeconds(1.1);
         },
         WidgetNames::SellPopup, "18"},
        // The discard view opens once the find is confirmed, 3 s into the action.
        {"discard",
         [](PhaseClockTest& t) {
             t.Act("DUMPSTER", 8);
             t.RunSeconds(3.0);
             engine::FindObjectOfType<DumpsterPopup>()->confirmButton->onClick.Invoke();
             t.RunSeconds(0.2);
         },
         WidgetNames::DiscardView, "16"},
        // 5 s to decide a lock, the offer on screen 0.6 s after it was made.
        {"lock offer",
         [](PhaseClockTest& t) {
             t.OfferLock();
             t.RunSeconds(0.6);
         },
         WidgetNames::LockOfferPopup, "4"},
        {"lock ring",
         [](PhaseClockTest& t) {
             t.OfferLock();
             t.RunSeconds(2.2);
         },
         "DecisionTimer", "2"},
        // The first round runs from the action phase's start: 10 - 1.1 s.
        {"auction",
         [](PhaseClockTest& t) {
             t.OpenAuction();
             t.RunSeconds(1.1);
         },
         WidgetNames::AuctionPopup, "8"},
        // The next round runs from the draw, while the tied bids are on screen for 2 s: 5 - 2.2 s.
        {"auction after a draw",
         [](PhaseClockTest& t) {
             t.OpenAuction();
             t.RunSeconds(1.5);
             t.Draw();
             t.RunSeconds(2.2);
         },
         WidgetNames::AuctionPopup, "2"},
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
        engine::SceneManager::LoadScene("LobbyScene");
        engine->RunFrames(2);
        room.Patch([&] {
            room.RemovePlayer("p1");
            room.RemovePlayer("p2");
            room.Remove("matchState.lockStates.1:BUYER");
        });
    }
}

TEST_F(PhaseClockTest, SecondsLeftStayWithinTheDuration) {
    struct Row {
        float duration;
        double seenAt, now;
        float left;
    };
    const std::vector<Row> rows = {
        {10.0f, 5.0, 5.0, 10.0f}, {10.0f, 5.0, 7.5, 7.5f},
        {10.0f, 5.0, 15.0, 0.0f}, {10.0f, 5.0, 40.0, 0.0f}, // long gone: 0, not below
        {10.0f, 5.0, 4.0, 10.0f}, // a clock read before the sighting: never more than the duration
        {0.0f, 5.0, 6.0, 0.0f},
    };
    for (const Row& row : rows) {
        EXPECT_FLOAT_EQ(PhaseClock::SecondsLeft(row.duration, row.seenAt, row.now), row.left)
            << row.duration << " s seen at " << row.seenAt << ", now " << row.now;
    }
}

} // namespace
} // namespace Korvadel::Testing
