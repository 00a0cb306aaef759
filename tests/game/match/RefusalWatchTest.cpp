// The commands of the action phase and the load, judged by what the server's next patches show: one the
// server did not take floats NOT ACCEPTED over the local player's place (a ready says so on the
// matchmaking popup), one it took shows nothing. And the action popups' presses that can no longer reach
// the server before the action phase ends are refused on the spot with TOO LATE, sending nothing.
#include "game/match/RefusalWatch.h"

#include "GameSceneFixture.h"
#include "engine/Button.h"
#include "engine/Label.h"
#include "game/auction/DiscardInterface.h"
#include "game/destinations/BuyerPopup.h"
#include "game/destinations/DumpsterPopup.h"
#include "game/destinations/GasStationPopup.h"
#include "game/destinations/LocationButton.h"
#include "game/inventory/ItemCellButton.h"
#include "game/match/MatchmakingPopup.h"
#include "game/protocol/CommandMessage.h"
#include "game/protocol/GameRoom.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Korvadel::Testing {
namespace {

// Plays a scripted two-player match in which `p1` is the local player, and reads the verdict off
// the label over a place. `room` and `RunSeconds` are made public because the lambdas in the case
// tables reach them through a `RefusalWatchTest&`, which protected members would not allow.
class RefusalWatchTest : public GameSceneFixture {
public:
    using GameSceneFixture::room;
    using GameSceneFixture::RunSeconds;

protected:
    // Gives the words now showing, or an empty string while the label is inactive, whatever text
    // it still holds. A missing place gives a text that no row expects, so the comparison fails
    // with the place's name instead of crashing on a null pointer.
    static std::string Floating(const std::string& location) {
        LocationButton* place = LocationButton::Find(location);
        if (place == nullptr) {
            return "no place " + location;
        }
        engine::Label* message = place->notEnoighGasFeedback;
        return message->gameObject()->activeSelf() ? message->text : std::string();
    }

    // The action phase of turn 1 at `action`, the local player holding `vases` vases.
    void Act(const std::string& action, std::int32_t vases = 1) {
        // The place, the bag and the find arrive in one patch before the turn state changes, so
        // they are already there when the action phase begins. `vases` is the whole count in the
        // bag, the find included.
        room.Patch([&] {
            room.SetPlayerField("p1", "action", action);
            room.SetMapEntry("players.p1.items", "vase", vases);
            room.SetPlayerField("p1", "lastDumpsterItem", "vase");
        });
        room.Set("matchState.turnState", "ACTION");
    }

    // Goes straight to the room, so a row needs no open popup to have its command sent.
    void Submit(const char* command) { assets.roomReference.room->Submit(CommandMessage(command)); }

    // The scene is left before the players are removed, so the game scene does not see them
    // vanish. Blanking the turn state keeps one row's last phase from carrying over into the next.
    void NextMatch() {
        engine::SceneManager::LoadScene("LobbyScene");
        engine->RunFrames(2);
        room.Patch([&] {
            room.RemovePlayer("p1");
            room.RemovePlayer("p2");
            room.Set("matchState.turnState", "");
        });
    }
};

// Each row submits one command, checks that nothing floats yet, plays the server's answer and
// reads the label again.
TEST_F(RefusalWatchTest, ACommandOfTheActionPhaseTheServerDidNotTakeFloatsItsWords) {
    struct Case {
        const char* what;
        const char* action;                            // the local player's place
        const char* command;                           // what the popup sent
        std::function<void(RefusalWatchTest&)> server; // what the server's patches show next
        const char* shown;
    };
    // Leaves `actionEnded` untouched, so by itself it stands for a phase that ran out with the
    // command unanswered.
    const auto endTurn = [](RefusalWatchTest& t) { t.room.Set("matchState.turnState", "TURN_END"); };
    const std::vector<Case> cases = {
        {"end_action taken", "DUMPSTER", "end_action",
         [&](RefusalWatchTest& t) {
             // The flag has to come before the turn's end: the other way round, the phase would
             // end with the action still open, which is the refused row below.
             t.room.SetPlayerField("p1", "actionEnded", true);
             endTurn(t);
         },
         ""},
        {"end_action not taken: the phase ends with the action still open", "DUMPSTER", "end_action", endTurn,
         LocationButton::NotTakenText},
        {"sale taken: the money rises", "BUYER", "sell_items",
         [](RefusalWatchTest& t) {
             // One patch, so the action is never seen as ended while the money is still 100 and
             // the bag still full, which is how the refused sale looks.
             t.room.Patch([&] {
                 t.room.SetPlayerField("p1", "money", 140);
                 t.room.SetMapEntry("players.p1.items", "vase", 0);
                 t.room.SetPlayerField("p1", "actionEnded", true);
             });
         },
         ""},
        {"sale not taken: the action ends with the money and the bag as they were", "BUYER", "sell_items",
         [](RefusalWatchTest& t) { t.room.SetPlayerField("p1", "actionEnded", true); },
         LocationButton::NotTakenText},
        {"sale not taken: the phase ends first", "BUYER", "sell_items", endTurn,
         LocationButton::NotTakenText},
        {"discard taken: the bag is lighter", "DUMPSTER", "discard_items",
         [](RefusalWatchTest& t) {
             t.room.Patch([&] {
                 // One vase fewer than the 9 that `Act` put in the bag; that drop is what sets
                 // this row apart from the refused discard.
                 t.room.SetMapEntry("players.p1.items", "vase", 8);
                 t.room.SetPlayerField("p1", "actionEnded", true);
             });
         },
         ""},
        {"discard not taken: the action ends with the bag as it was", "DUMPSTER", "discard_items",
         [](RefusalWatchTest& t) { t.room.SetPlayerField("p1", "actionEnded", true); },
         LocationButton::NotTakenText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load({.name = "Ana", .money = 100, .gas = 10});
        Decide(1);
        Act(c.action, 9);
        // The whole exchange takes 0.4 s of the action phase, before the popups open a second in,
        // so the submitted command is the only one in play.
        RunSeconds(0.2);
        Submit(c.command);
        RunSeconds(0.1);
        EXPECT_EQ(Floating(c.action), "") << "no verdict before the server's answer";
        c.server(*this);
        // Kept short because the floating message fades by itself; a long wait could find the
        // label already inactive.
        RunSeconds(0.1);
        EXPECT_EQ(Floating(c.action), c.shown);
        NextMatch();
    }
}

TEST_F(RefusalWatchTest, AReadyTheServerDidNotTakeIsSaidOnTheMatchmakingPopup) {
    struct Case {
        const char* what;
        std::function<void(RefusalWatchTest&)> server;
        bool said;
    };
    const std::vector<Case> cases = {
        {"taken", [](RefusalWatchTest& t) { t.room.SetPlayerField("p1", "ready", true); }, false},
        {"the match started without it",
         [](RefusalWatchTest& t) { t.room.Set("game.gameStatus", "PLAYING"); }, true},
        {"nothing came back", [](RefusalWatchTest& t) { t.RunSeconds(5.5); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The room is filled by hand so that the scene opens on a match still loading. `p1`
        // carries this client's id, which makes it the local player.
        room.Set("game.gameStatus", "LOADING");
        room.Patch([&] {
            room.AddPlayer({.id = "p1", .name = "Ana", .clientId = room.ClientId(), .money = 100, .gas = 10});
            room.AddPlayer({.id = "p2", .name = "Bo", .clientId = "client-2", .money = 100, .gas = 10});
        });
        engine::SceneManager::LoadScene("GameScene");
        RunSeconds(0.5);
        auto* popup = engine::FindObjectOfType<Networking::MatchmakingPopup>();
        ASSERT_NE(popup, nullptr);
        Submit("ready");
        RunSeconds(0.1);
        c.server(*this);
        RunSeconds(0.1);
        // Compares against the refusal text alone, so the taken row accepts any other hint.
        EXPECT_EQ(popup->hintText->text == RefusalWatch::ReadyNotTakenText, c.said) << popup->hintText->text;
        NextMatch();
        // `NextMatch` leaves the game status as it is, and the second row ends on `PLAYING`.
        room.Set("game.gameStatus", "");
    }
}

// With 3 s of action time and no round trip, the last press that reaches the server is 2.85 s in.
TEST_F(RefusalWatchTest, AnActionPressTooLateToReachTheServerIsRefusedOnTheSpot) {
    struct Case {
        const char* what;
        const char* action;
        std::int32_t vases; // held with the find: over the limit of 8 the discard view opens
        std::function<void()> press;
    };
    // Serves both as the first row's press and as the step that leads to the discard view. A
    // failed `ASSERT_NE` leaves only this lambda, not the test around it.
    const auto dumpster = [] {
        auto* popup = engine::FindObjectOfType<DumpsterPopup>();
        ASSERT_NE(popup, nullptr);
        popup->confirmButton->onClick.Invoke();
    };
    const std::vector<Case> cases = {
        {"the dumpster's COLLECT", "DUMPSTER", 1, dumpster},
        {"the discard's DISCARD", "DUMPSTER", 9,
         [] {
             auto* discard = engine::FindObjectOfType<DiscardInterface>();
             ASSERT_NE(discard, nullptr);
             ASSERT_NE(discard->confirmDiscardButton, nullptr);
             discard->confirmDiscardButton->onClick.Invoke();
         }},
        {"the buyers' LEAVE", "BUYER", 1,
         [] {
             auto* popup = engine::FindObjectOfType<BuyerPopup>();
             ASSERT_NE(popup, nullptr);
             popup->OnClosePopupButtonPress();
         }},
        {"the gas station's OK", "GAS_STATION", 1,
         [] {
             auto* popup = engine::FindObjectOfType<GasStationPopup>();
             ASSERT_NE(popup, nullptr);
             popup->OnConfirmButton();
         }},
    };
    // Set before `Load`, so every match below runs with the short action phase.
    assets.roomReference.ServerGameConfig.gameParameters.actionTimeout = 3000;
    // The in-time pass shows that each press does send something; without it, an empty list in the
    // late pass could just mean a press that does nothing.
    for (const bool late : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (late ? ", late" : ", in time"));
            Load({.name = "Ana", .money = 100, .gas = 10});
            Decide(1);
            Act(c.action, c.vases);
            RunSeconds(1.2); // the popup opens a second in
            if (c.vases > 8) {
                dumpster(); // over the limit: the discard view takes over, and the find is marked
                RunSeconds(0.2);
                auto* discard = engine::FindObjectOfType<DiscardInterface>();
                ASSERT_NE(discard, nullptr);
                discard->dumpsterGainedItem->OnClick();
            }
            // Drops whatever the set-up sent, the dumpster's confirmation included, so that only
            // the press under test is counted.
            room.ClearSent();
            // In time, the press falls 1.4 s into the phase, or 1.6 s by way of the discard view,
            // well before the 2.85 s limit.
            RunSeconds(late ? 2.0 : 0.2); // late: 3.2 s in or more
            c.press();
            RunSeconds(0.1);
            // One comparison for both passes: nothing sent when late, at least one message when in
            // time. Which message it was is not checked.
            EXPECT_EQ(room.Sent().empty(), late) << "sent: " << room.Sent().size();
            EXPECT_EQ(Floating(c.action), late ? LocationButton::TooLateText : "");
            NextMatch();
        }
    }
}

} // namespace
} // namespace Korvadel::Testing
