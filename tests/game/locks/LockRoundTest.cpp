// The lock round and the gas station against a scripted room in the real game scene: who is offered
// the lock and when (from the lock states alone), no offer without a token, the answers as commands,
// the offer leaving with its phase or its decision, the locked player's wait ending in "end_action",
// and the gas station's full tank with its token look and confirmation.
#include "GameSceneFixture.h"
#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Label.h"
#include "game/analytics/AnalyticsController.h"
#include "game/destinations/GasStationPopup.h"
#include "game/destinations/LocationButton.h"
#include "game/locks/BlockPopup.h"
#include "game/locks/BlockedPopup.h"
#include "game/locks/LockPlayerCell.h"
#include "game/locks/LockPopupsController.h"

#include <string>
#include <vector>

namespace Korvadel::Testing {
namespace {

// Parsed once in the fixture's constructor. "b0" is the sole buyer defined, so the map entries a
// test writes for buyers have to use that id.
constexpr const char* Config = R"({
  "configs": {"ITEM_LIMIT": 8, "ACTION_TIMEOUT": 20000, "FINAL_TURN": 5, "LOCK_COST": 1},
  "items": {"vase": {"id": "vase", "price": 40, "category": "antiques", "name": "Vase", "archive": "item_vase"}},
  "buyers": {"b0": {"bonus": 0, "categories": ["antiques"], "name": "Curator", "asset": "buyer_curator"}},
  "categories": {"antiques": {"id": "antiques"}}
})";

class LockRoundTest : public GameSceneFixture {
protected:
    LockRoundTest() {
        assets.roomReference.ServerGameConfig = Scripts::Networking::ServerGameConfig(Config);
        Networking::AnalyticsController::Get().EventLogged.AddListener(
            [this](const Networking::AnalyticsEvent& event) {
                if (event.name.find("lock") != std::string::npos) {
                    events.push_back(event.name);
                }
            });
    }

    // The local player p1 (holding `tokens`), two opponents, the match loaded and turn 1's decision
    // over: the lock phase has begun.
    void StartLockPhase(std::int32_t tokens) {
        LoadMatch({{.id = "p1",
                    .name = "Ana",
                    .clientId = room.ClientId(),
                    .money = 900,
                    .gas = 7,
                    .lockTokens = tokens,
                    .avatar = 2},
                   {.id = "p2", .name = "Bo", .clientId = "client-2", .money = 1000, .gas = 5},
                   {.id = "p3", .name = "Cy", .clientId = "client-3", .money = 800, .gas = 3, .isBot = true}},
                  {"b0", "b0", "b0"});
        Decide(1);
        room.Patch([&] {
            for (const char* id : {"p1", "p2", "p3"}) {
                room.SetPlayerField(id, "action", "BUYER");
            }
        });
        room.Set("matchState.turnState", "LOCK");
        room.ClearSent();
    }

    // Adds the lock state `key` with `order` (ids under "0", "1", ...) deciding at `lockingIndex`.
    void AddLockState(const std::string& key, const std::vector<std::string>& order, int lockingIndex) {
        // The player deciding is the one stored under the key equal to `lockingIndex`. With order
        // {"p3", "p1", "p2"} and index 0 that is p3; moving the index to 1 hands the decision to
        // p1. The order is written before the index.
        room.Patch([&] {
            for (std::size_t i = 0; i < order.size(); ++i) {
                room.SetMapEntry("matchState.lockStates." + key + ".playerOrder", std::to_string(i),
                                 order[i]);
            }
            room.Set("matchState.lockStates." + key + ".lockingIndex", lockingIndex);
        });
    }

    // Null when no offer is open. An offer that has been answered is still found while its exit
    // plays, so a non-null result does not mean it still accepts a press.
    static BlockPopup* Offer() { return engine::FindObjectOfType<BlockPopup>(); }
    // Ids of the active cells, in cell order. Inactive cells are skipped, so a popup may hold more
    // cells than there are players to show.
    static std::vector<std::string> Shown(const std::vector<LockPlayerCell*>& cells) {
        std::vector<std::string> ids;
        for (LockPlayerCell* cell : cells) {
            if (cell->gameObject()->activeInHierarchy()) {
                ids.emplace_back(cell->PlayerId());
            }
        }
        return ids;
    }

    std::vector<std::string> events; // the lock analytics events, in order
};

TEST_F(LockRoundTest, TheOfferFollowsTheLockStatesAndNeedsAToken) {
    struct Step {
        int lockingIndex; // -1: the lock state is added (at 0)
        bool offered;
        std::vector<std::string> sent;
    };
    struct Case {
        const char* name;
        std::int32_t tokens;
        std::vector<std::string> order;
        std::vector<Step> steps;
        std::vector<std::string> opponents; // shown by the offer
    };
    const std::vector<Case> cases = {
        {"first with a token", 1, {"p1", "p2", "p3"}, {{-1, true, {}}}, {"p2", "p3"}},
        {"first with two tokens", 2, {"p1", "p3"}, {{-1, true, {}}}, {"p3"}},
        {"first without a token", 0, {"p1", "p2", "p3"}, {{-1, false, {"no_lock"}}}, {}},
        {"second: offered when its turn comes",
         1,
         {"p2", "p1", "p3"},
         {{-1, false, {}}, {1, true, {}}},
         {"p3"}},
        {"second without a token", 0, {"p2", "p1", "p3"}, {{-1, false, {}}, {1, false, {"no_lock"}}}, {}},
        // The last of the order locks nobody and the server never waits for it.
        {"last", 1, {"p2", "p3", "p1"}, {{-1, false, {}}, {1, false, {}}, {2, false, {}}}, {}},
        {"not in the order", 1, {"p2", "p3"}, {{-1, false, {}}, {1, false, {}}}, {}},
        // Finished: the server sets the index past the last position.
        {"finished", 1, {"p2", "p1", "p3"}, {{-1, false, {}}, {3, false, {}}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartLockPhase(c.tokens);
        for (const Step& step : c.steps) {
            if (step.lockingIndex < 0) {
                AddLockState("1:BUYER", c.order, 0);
            } else {
                room.Set("matchState.lockStates.1:BUYER.lockingIndex", step.lockingIndex);
            }
            engine->RunFrames(1);
            SCOPED_TRACE(step.lockingIndex);
            EXPECT_EQ(Offer() != nullptr, step.offered);
            EXPECT_EQ(room.SentNames(), step.sent);
            if (Offer() != nullptr) {
                EXPECT_EQ(Shown(Offer()->enemyPlayerCells), c.opponents);
                EXPECT_EQ(Offer()->localPlayerCell->PlayerId(), "p1");
                EXPECT_EQ(Offer()->tokenCountText->text, std::to_string(c.tokens));
            }
            room.ClearSent();
        }
        EXPECT_TRUE(events.empty()); // no answer, no analytics: passing without a token is not a choice
        EXPECT_EQ(log.Errors().size(), 0u) << ErrorText();
        EndMatch();
    }
}

// Two lock states in one turn: p1 is absent from the first and second in the other. The offer has
// to wait for index 1 of "1:BUYER" and then list p2 alone, the one player after p1.
TEST_F(LockRoundTest, LockStatesOneAfterAnotherOfferOnlyTheLocalDecision) {
    StartLockPhase(1);
    AddLockState("1:DUMPSTER", {"p2", "p3"}, 0);                  // not ours
    room.Set("matchState.lockStates.1:DUMPSTER.lockingIndex", 2); // done
    EXPECT_EQ(Offer(), nullptr);
    AddLockState("1:BUYER", {"p3", "p1", "p2"}, 0);
    EXPECT_EQ(Offer(), nullptr);
    // Another field of the watched lock state changes nothing.
    room.Set("matchState.lockStates.1:BUYER.lockedBy", "");
    EXPECT_EQ(Offer(), nullptr);
    room.Set("matchState.lockStates.1:BUYER.lockingIndex", 1);
    ASSERT_NE(Offer(), nullptr);
    EXPECT_EQ(Shown(Offer()->enemyPlayerCells), std::vector<std::string>{"p2"});
    // p1 holds a token, so the client waits for a press and does not pass by itself.
    EXPECT_TRUE(room.Sent().empty());
}

TEST_F(LockRoundTest, TheAnswersGoOutOnceAndThePopupLeaves) {
    struct Case {
        const char* button;
        std::vector<std::string> sent;
        std::vector<std::string> events;
    };
    const std::vector<Case> cases = {
        {"lock", {"lock"}, {"player_choose_lock"}},
        {"pass", {"no_lock"}, {"player_choose_no_lock"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        StartLockPhase(1);
        AddLockState("1:BUYER", {"p1", "p2", "p3"}, 0);
        BlockPopup* offer = Offer();
        ASSERT_NE(offer, nullptr);
        engine::Button* button = std::string(c.button) == "lock" ? offer->lockButton : offer->passButton;
        button->onClick.Invoke();
        button->onClick.Invoke(); // a second press while it leaves
        offer->lockButton->onClick.Invoke();
        EXPECT_EQ(room.SentNames(), c.sent);
        EXPECT_TRUE(room.Sent()[0].args.is_null());
        EXPECT_EQ(room.Sent()[0].payload.size(), 2u); // command and commandIndex only
        EXPECT_EQ(events, c.events);
        const auto& triggers = offer->animator->triggerHistory();
        EXPECT_EQ(triggers, (std::vector<std::string>{"Show", "Exit"}));
        RunSeconds(0.4);
        EXPECT_NE(Offer(), nullptr);
        RunSeconds(0.2);
        EXPECT_EQ(Offer(), nullptr);
        // The server takes it: the lock state moves on (a lock finishes it, a pass gives the next player
        // the decision).
        room.Patch([&] {
            if (c.sent[0] == "lock") {
                room.Set("matchState.lockStates.1:BUYER.lockedBy", "p1");
                room.Set("matchState.lockStates.1:BUYER.lockingIndex", 3);
            } else {
                room.Set("matchState.lockStates.1:BUYER.lockingIndex", 1);
            }
        });
        room.Set("matchState.turnState", "ACTION");
        EXPECT_EQ(log.Errors().size(), 0u) << ErrorText();
        events.clear();
        EndMatch();
    }
}

TEST_F(LockRoundTest, TheOfferLeavesSilentlyWhenThePhaseOrTheDecisionMovesOn) {
    struct Case {
        const char* name;
        const char* field; // "turnState" or "lockingIndex"
    };
    for (const Case& c : std::vector<Case>{{"phase", "turnState"}, {"timeout", "lockingIndex"}}) {
        SCOPED_TRACE(c.name);
        StartLockPhase(1);
        AddLockState("1:BUYER", {"p1", "p2", "p3"}, 0);
        BlockPopup* offer = Offer();
        ASSERT_NE(offer, nullptr);
        room.Set("matchState.turnNumber", 1); // another field of the match: stays
        room.Set("matchState.lockStates.1:BUYER.lockedBy", "");
        EXPECT_EQ(offer->animator->triggerHistory(), std::vector<std::string>{"Show"});
        if (std::string(c.field) == "turnState") {
            room.Set("matchState.turnState", "ACTION");
        } else {
            room.Set("matchState.lockStates.1:BUYER.lockingIndex", 1);
        }
        EXPECT_EQ(offer->animator->triggerHistory(), (std::vector<std::string>{"Show", "Exit"}));
        offer->lockButton->onClick.Invoke(); // too late: inert
        RunSeconds(0.6);
        EXPECT_EQ(Offer(), nullptr);
        EXPECT_TRUE(room.Sent().empty());
        EXPECT_TRUE(events.empty());
        EndMatch();
    }
}

TEST_F(LockRoundTest, ALockTheServerDidNotTakeIsLoggedAndShown) {
    StartLockPhase(1);
    AddLockState("1:BUYER", {"p1", "p2", "p3"}, 0);
    Offer()->lockButton->onClick.Invoke();
    // The server's lock timeout had passed the decision on: nobody locked.
    room.Set("matchState.lockStates.1:BUYER.lockingIndex", 1);
    EXPECT_EQ(ErrorCount("The server did not take \"lock\""), 1) << ErrorText();
    engine::Label* message = LocationButton::Find("BUYER")->notEnoighGasFeedback;
    EXPECT_TRUE(message->gameObject()->activeSelf());
    EXPECT_EQ(message->text, LocationButton::NotTakenText);
}

// With a 1 s round trip and 3 s for the decision on the server, an answer arrives in time until 1.85 s
// after the offer was seen; a later one is refused on the spot, over the local player's place.
TEST_F(LockRoundTest, AnAnswerTooLateToReachTheServerIsRefusedOnTheSpot) {
    struct Case {
        double pressedAt;
        std::vector<std::string> sent;
        std::string floating; // over the buyers
    };
    for (const Case& c : std::vector<Case>{{1.7, {"lock"}, ""}, {2.0, {}, LocationButton::TooLateText}}) {
        SCOPED_TRACE(c.pressedAt);
        assets.roomReference.ServerGameConfig.gameParameters.lockTimeout = 3000;
        room.SetRoundTrip(1.0);
        StartLockPhase(1);
        AddLockState("1:BUYER", {"p1", "p2", "p3"}, 0);
        ASSERT_NE(Offer(), nullptr);
        RunSeconds(c.pressedAt);
        Offer()->lockButton->onClick.Invoke();
        EXPECT_EQ(room.SentNames(), c.sent);
        engine::Label* message = LocationButton::Find("BUYER")->notEnoighGasFeedback;
        EXPECT_EQ(message->gameObject()->activeSelf() ? message->text : "", c.floating);
        RunSeconds(0.6);
        EXPECT_EQ(Offer(), nullptr) << "the offer leaves either way";
        EndMatch();
    }
}

TEST_F(LockRoundTest, ALockedPlayerSeesTheLockedPlayersAndEndsItsActionAfterTheWait) {
    StartLockPhase(0);
    // The flags are set before the ACTION phase begins, because the popup to open is chosen from
    // them at that point. p2 stays unlocked to show that it is left out of the list.
    room.Patch([&] {
        room.SetPlayerField("p1", "locked", true);
        room.SetPlayerField("p3", "locked", true);
    });
    room.Set("matchState.turnState", "ACTION");
    RunSeconds(1.0);
    auto* popup = engine::FindObjectOfType<BlockedPopup>();
    ASSERT_NE(popup, nullptr); // the dispatch opened it instead of the buyers' popup
    EXPECT_EQ(Shown(popup->lockedPlayerCells), (std::vector<std::string>{"p1", "p3"}));
    // Cell 1 is p3, the second locked player, hence the name "Cy" and the gas 3 given in
    // StartLockPhase.
    EXPECT_EQ(popup->lockedPlayerCells[1]->playerNameText->text, "Cy");
    EXPECT_EQ(popup->lockedPlayerCells[1]->gasText->text, "3");
    EXPECT_EQ(events, std::vector<std::string>{"player_locked"});
    EXPECT_TRUE(log.Contains("\"block\" is not played")); // requested; no sound player in this test
    // A reference to the live history, so the later check sees "Exit" added to it. It has to be
    // read before the popup is removed.
    const auto& triggers = popup->animator->triggerHistory();
    EXPECT_EQ(triggers, std::vector<std::string>{"Show"});
    // Counted from the start of ACTION, 1.0 + 3.9 = 4.9 s pass with nothing sent, and by 5.0 s
    // "end_action" has gone out: the wait ends within that last tenth of a second.
    RunSeconds(3.9);
    EXPECT_TRUE(room.Sent().empty());
    RunSeconds(0.1);
    EXPECT_EQ(room.SentNames(), std::vector<std::string>{"end_action"});
    EXPECT_EQ(triggers, (std::vector<std::string>{"Show", "Exit"}));
    RunSeconds(0.5);
    EXPECT_EQ(engine::FindObjectOfType<BlockedPopup>(), nullptr);
    // Checked again after the popup has gone, as its removal must not send a second "end_action".
    EXPECT_EQ(room.SentNames(), std::vector<std::string>{"end_action"});
    EXPECT_EQ(log.Errors().size(), 0u) << ErrorText();
}

// The locked player reads who locked them out, not a list that starts with their own name.
TEST_F(LockRoundTest, TheLockedPopupSaysWhoLockedThePlayerOut) {
    struct Case {
        const char* what;
        const char* lockedBy; // of the local player's place
        const char* caption;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases = {
        {"locked by Bo", "p2", "LOCKED OUT BY", {"p2"}},
        {"no locker known", "", "LOCKED THIS TURN", {"p1", "p3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartLockPhase(0);
        AddLockState("1:BUYER", {"p2", "p1", "p3"}, 3);
        room.Patch([&] {
            room.Set("matchState.lockStates.1:BUYER.lockedBy", c.lockedBy);
            room.SetPlayerField("p1", "locked", true);
            room.SetPlayerField("p3", "locked", true);
        });
        room.Set("matchState.turnState", "ACTION");
        RunSeconds(1.0);
        auto* popup = engine::FindObjectOfType<BlockedPopup>();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->lockedCaption->text, c.caption);
        EXPECT_EQ(Shown(popup->lockedPlayerCells), c.shown);
        EndMatch();
    }
}

TEST_F(LockRoundTest, ALockedPopupWhosePhaseEndsFirstSendsNothing) {
    StartLockPhase(0);
    room.SetPlayerField("p1", "locked", true);
    room.Set("matchState.turnState", "ACTION");
    RunSeconds(1.0);
    auto* popup = engine::FindObjectOfType<BlockedPopup>();
    ASSERT_NE(popup, nullptr);
    // Puts the clock at 4.7 s of the phase. The wait would run out at about 5.0 s, while the 0.6 s
    // run below reaches 5.3 s, so a wait that hiding had not cancelled would show up as a sent
    // command.
    RunSeconds(3.7);
    room.Set("matchState.turnState", "DECISION"); // the wait would end before the popup is gone
    EXPECT_TRUE(popup->hiding());
    RunSeconds(0.6);
    EXPECT_EQ(engine::FindObjectOfType<BlockedPopup>(), nullptr);
    EXPECT_TRUE(room.Sent().empty());
}

TEST_F(LockRoundTest, TheGasStationShowsTheFullTankAndTheTokenLook) {
    struct Case {
        std::int32_t tokens;
        const char* look;
        const char* shown;
    };
    for (const Case& c : std::vector<Case>{
             {0, "BlockOff", "TokenOff"}, {1, "BlockOn", "TokenOn"}, {2, "BlockOn", "TokenOn"}}) {
        SCOPED_TRACE(c.tokens);
        StartLockPhase(c.tokens);
        room.Patch([&] {
            room.SetPlayerField("p1", "action", "GAS_STATION");
            room.SetPlayerField("p1", "gas", 10); // the server refuels as the action begins
        });
        room.Set("matchState.turnState", "ACTION");
        RunSeconds(1.1);
        auto* popup = engine::FindObjectOfType<GasStationPopup>();
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(log.Contains("\"gameplay_gas_full_tank\" is not played"));
        auto* card = popup->gameObject()->GetComponentInChildren<LockPlayerCell>();
        EXPECT_EQ(card->PlayerId(), "p1");
        EXPECT_EQ(card->playerNameText->text, "Ana");
        EXPECT_EQ(card->gasText->text, "10");
        EXPECT_EQ(popup->animator->triggerHistory(), std::vector<std::string>{c.look});
        EXPECT_TRUE(popup->gameObject()->Find(std::string("Panel/") + c.shown)->activeSelf());
        popup->confirmButton->onClick.Invoke();
        popup->confirmButton->onClick.Invoke();
        EXPECT_EQ(room.SentNames(), std::vector<std::string>{"end_action"});
        EXPECT_EQ(popup->animator->triggerHistory(), (std::vector<std::string>{c.look, "Exit"}));
        RunSeconds(0.4);
        EXPECT_NE(engine::FindObjectOfType<GasStationPopup>(), nullptr);
        RunSeconds(0.2);
        EXPECT_EQ(engine::FindObjectOfType<GasStationPopup>(), nullptr);
        EXPECT_EQ(log.Errors().size(), 0u) << ErrorText();
        EndMatch();
    }
}

// Leaving because the phase ended differs from confirming: the popup hides at once, and neither
// the hiding nor a press during the exit sends "end_action".
TEST_F(LockRoundTest, TheGasStationLeavesSilentlyWhenThePhaseEnds) {
    StartLockPhase(1);
    room.SetPlayerField("p1", "action", "GAS_STATION");
    room.Set("matchState.turnState", "ACTION");
    RunSeconds(1.1);
    auto* popup = engine::FindObjectOfType<GasStationPopup>();
    ASSERT_NE(popup, nullptr);
    room.Set("matchState.turnNumber", 2); // another field: stays
    EXPECT_FALSE(popup->hiding());
    room.Set("matchState.turnState", "DECISION");
    EXPECT_TRUE(popup->hiding());
    popup->confirmButton->onClick.Invoke(); // too late
    RunSeconds(0.6);
    EXPECT_EQ(engine::FindObjectOfType<GasStationPopup>(), nullptr);
    EXPECT_TRUE(room.Sent().empty());
}

} // namespace
} // namespace Korvadel::Testing
