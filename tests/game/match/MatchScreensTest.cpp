// The match's overlays in the real game scene against a scripted room: the matchmaking popup's rows
// as players arrive one by one, two in one patch, beyond the rows and leave again; the waiting screen
// following the game controller's four turn events; the turn end summary's ranking; the end of the
// match for the winner and for a player who did not win.
#include "GameTestEngine.h"
#include "ScriptedRoom.h"
#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Label.h"
#include "engine/SceneManager.h"
#include "game/match/GameController.h"
#include "game/match/MatchmakingPopup.h"
#include "game/match/WaitPlayersScreen.h"
#include "game/players/CarTurnRankingIndicator.h"
#include "game/players/EndGamePopup.h"
#include "game/players/PlayerInfoUIElement.h"
#include "game/players/TurnRankingController.h"
#include "game/protocol/SceneController.h"
#include "game/scenes/GameAssets.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/WidgetNames.h"

#include <fmt/format.h>

#include <functional>
#include <string>
#include <vector>

namespace Korvadel::Testing {
namespace {

using engine::SceneManager;

// Tests change the state of `room` the way a server would, the real scene reacts to it, and the
// helpers read the widgets back as short strings, so one comparison covers a whole list of rows.
// Players added before LoadScene are there when the scene starts; those added later arrive while
// it runs.
class MatchScreensTest : public GameTestEngine {
protected:
    MatchScreensTest() {
        // BuildGameScene gets its room through `assets`, so the pointer has to be in place before
        // a test loads the scene.
        assets.roomReference.room = &room;
        SceneManager::Register("GameScene", [this] { BuildGameScene(assets); });
        // The lobby is a counter in place of a scene: loading it builds no objects and shows the
        // test that the match was left.
        SceneManager::Register("LobbyScene", [this] { ++lobbyLoads; });
        engine::GameObject::Create("SceneController")->AddComponent<Scripts::Networking::SceneController>();
    }

    // The id "local" is special: that player gets the room's own client id and so counts as the
    // one sitting at this device. Others get "client-" plus their id, which is the form End()
    // expects for a winner, as in "client-c". The gas is fixed, hence "gas 10" in the expected
    // rows.
    void Player(const std::string& id, const std::string& name, std::int32_t money = 1000,
                std::int32_t lockTokens = 0) {
        room.AddPlayer({.id = id,
                        .name = name,
                        .clientId = id == "local" ? room.ClientId() : "client-" + id,
                        .money = money,
                        .gas = 10,
                        .lockTokens = lockTokens});
    }

    // The turn ranking's cells as "<name> <what the player did>", top first; empty without a ranking.
    static std::vector<std::string> RankingNamesAndDeeds() {
        std::vector<std::string> cells;
        if (auto* ranking = engine::FindObjectOfType<TurnRankingController>()) {
            for (const CarTurnRankingIndicator* cell : ranking->ListCarTurnRankingIndicator) {
                cells.push_back(cell->playerName->text + " " + cell->lastLocalization->text);
            }
        }
        return cells;
    }

    // Returns null if the scene made no controller. Tests that need the pointer check it; the
    // others use the call for its effect.
    GameController* LoadScene() {
        SceneManager::LoadScene("GameScene");
        engine->RunFrames(2); // the popup, made in the controller's first frame, starts in the next
        return engine::FindObjectOfType<GameController>();
    }

    // What a row shows: "waiting" for a free seat, else "#1 Ana $1000 gas 10" (+ " LOCK").
    static std::string Row(const PlayerInfoUIElement* row) {
        // The free seat is tested first because its row has no player data worth reading. A row
        // without an emptySeat object falls through to the filled form.
        if (row->emptySeat != nullptr && row->emptySeat->activeSelf()) {
            // EXPECT and not ASSERT: gtest's fatal assertions return without a value and do not
            // compile in a function that returns a string.
            EXPECT_FALSE(row->filledSeat->activeSelf());
            return "waiting";
        }
        // A row without a filledSeat object counts as shown; one whose filledSeat is switched off
        // is a spare row past the last player.
        if (row->filledSeat != nullptr && !row->filledSeat->activeSelf()) {
            return "hidden";
        }
        // An empty place leaves out its trailing space too, so the same helper gives "Ana $1000
        // gas 10" here and "#1 B $1200 gas 10" at the end of the match. The dollar sign is part of
        // the money label's own text.
        const std::string& place = row->positionIndicator->text; // none in the matchmaking popup
        return fmt::format("{0}{1} {2} gas {3}{4}", place.empty() ? "" : place + " ", row->text->text,
                           row->playerMoney->text, row->fuelText->text,
                           row->lockTokenIndicator->activeSelf() ? " LOCK" : "");
    }

    // Looked up afresh on each call, since the popup destroys itself after its exit. It is null
    // from then on, and the two helpers below, which read through it, may be called only while the
    // popup exists.
    Networking::MatchmakingPopup* Matchmaking() const {
        return engine::FindObjectOfType<Networking::MatchmakingPopup>();
    }

    std::vector<std::string> MatchmakingRows() const {
        Networking::MatchmakingPopup* popup = Matchmaking();
        // The local player's row comes first whatever the order of arrival, then the opponents in
        // the order of the popup's list.
        std::vector<std::string> rows{Row(popup->localPlayerElement)};
        for (const PlayerInfoUIElement* row : popup->remotePlayersElements) {
            rows.push_back(Row(row));
        }
        return rows;
    }

    // The triggers since the popup was made, oldest first. Comparing the whole history also
    // catches a trigger that fires twice, which the animator's current state would not show.
    std::vector<std::string> MatchmakingTriggers() const {
        return Matchmaking()->gameObject()->GetComponent<engine::Animator>()->triggerHistory();
    }

    // Sends one half of a touch, so that a test can keep the finger down over many frames. Both
    // halves carry the same pointer number and position, so Touch(false) ends the press that
    // Touch(true) began.
    static void Touch(bool down) {
        platform::InputEvent event;
        event.kind = down ? platform::InputEvent::Kind::PointerDown : platform::InputEvent::Kind::PointerUp;
        event.position = {270, 480};
        event.pointer = 1;
        event.touch = true;
        engine::Input::Inject(event);
    }

    // Declared before `assets`, which points to it: members are destroyed in reverse order, so the
    // pointer goes before the room does.
    ScriptedRoom room;
    GameAssets assets;
    int lobbyLoads = 0;
};

TEST_F(MatchScreensTest, MatchmakingRowsFillAsPlayersArriveOneByOne) {
    Player("local", "Ana");
    LoadScene();
    // Fatal, because the helpers that follow read through the popup without a check.
    ASSERT_NE(Matchmaking(), nullptr);
    EXPECT_EQ(MatchmakingRows(), (std::vector<std::string>{"Ana $1000 gas 10", "waiting", "waiting"}));
    EXPECT_EQ(MatchmakingTriggers(), std::vector<std::string>{"Show"});

    EXPECT_EQ(Matchmaking()->titleText->text, "Waiting for players");
    EXPECT_EQ(Matchmaking()->hintText->text, "2 more seats to fill, then the match starts");
    // The one lock token is what puts " LOCK" at the end of Bo's row; Ana, with none, has no such
    // mark.
    Player("b", "Bo", 1000, 1);
    EXPECT_EQ(Matchmaking()->hintText->text, "One more seat to fill, then the match starts");
    EXPECT_EQ(MatchmakingRows(),
              (std::vector<std::string>{"Ana $1000 gas 10", "Bo $1000 gas 10 LOCK", "waiting"}));
    // The count in the log includes the local player: Ana and Bo make 2.
    EXPECT_TRUE(log.Contains("Connected Players: %2"));
    Player("c", "Cy");
    EXPECT_EQ(MatchmakingRows(),
              (std::vector<std::string>{"Ana $1000 gas 10", "Bo $1000 gas 10 LOCK", "Cy $1000 gas 10"}));
    EXPECT_EQ(MatchmakingTriggers(), (std::vector<std::string>{"Show", "SecondPlayer", "ThirdPlayer"}));
    // Full: the popup no longer says it waits for the seats to fill.
    EXPECT_EQ(Matchmaking()->titleText->text, "Every seat is taken");
    EXPECT_EQ(Matchmaking()->hintText->text, "The match is about to start");

    // A fourth player has no row: only the log tells.
    Player("d", "Di");
    EXPECT_TRUE(log.Contains("Connected Players: %4"));
    EXPECT_EQ(MatchmakingRows()[2], "Cy $1000 gas 10");
    // Still Show, SecondPlayer and ThirdPlayer: the fourth arrival fires no trigger of its own.
    EXPECT_EQ(MatchmakingTriggers().size(), 3u);

    // Playing: "Exit", and the popup is gone destroyDelay later.
    assets.enterPlayingState.Raise();
    EXPECT_EQ(MatchmakingTriggers().back(), "Exit");
    RunSeconds(0.7);
    EXPECT_EQ(Matchmaking(), nullptr);
}

// The three cases differ in who is present at the load and in the players' order in the map, but
// must end alike: Ana in the local row, Bo and Cy below her, and one trigger for each seat filled.
// The arrivals inside one patch must not merge their two triggers into one.
TEST_F(MatchScreensTest, MatchmakingRowsForTwoArrivingInOnePatchAndForTheThirdToArrive) {
    struct Case {
        const char* what;
        std::function<void()> before; // players present when the scene comes
        std::function<void()> after;  // what arrives then
        std::vector<std::string> rows;
    };
    const std::vector<std::string> full{"Ana $1000 gas 10", "Bo $1000 gas 10", "Cy $1000 gas 10"};
    const std::vector<Case> cases = {
        {"two in one patch", [&] { Player("local", "Ana"); },
         [&] {
             room.Patch([&] {
                 Player("b", "Bo");
                 Player("c", "Cy");
             });
         },
         full},
        {"arriving third",
         [&] {
             Player("b", "Bo");
             Player("c", "Cy");
             Player("local", "Ana");
         },
         [] {}, full},
        {"the local player between the opponents",
         [&] {
             Player("b", "Bo");
             Player("local", "Ana");
         },
         [&] { Player("c", "Cy"); }, full},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one room, and the players of the last case are still in it. In the first
        // case there is nobody yet, hence the null check before the removal.
        for (const char* id : {"local", "b", "c"}) {
            if (room.State().players.Get(id) != nullptr) {
                room.RemovePlayer(id);
            }
        }
        c.before();
        LoadScene();
        c.after();
        EXPECT_EQ(MatchmakingRows(), c.rows);
        // This holds even when Ana arrives third: nobody joins after the load, yet both seat
        // triggers fire for the opponents already there.
        EXPECT_EQ(MatchmakingTriggers(), (std::vector<std::string>{"Show", "SecondPlayer", "ThirdPlayer"}));
    }
}

TEST_F(MatchScreensTest, APlayerLeavingTheMatchmakingFreesTheLastSeat) {
    Player("local", "Ana");
    Player("b", "Bo");
    Player("c", "Cy");
    LoadScene();
    // Bo holds the first opponent row. Cy has to move up into it, so that the free seat is the
    // last one and Di, arriving next, lands there and not above Cy.
    room.RemovePlayer("b");
    EXPECT_EQ(MatchmakingRows(),
              (std::vector<std::string>{"Ana $1000 gas 10", "Cy $1000 gas 10", "waiting"}));
    Player("d", "Di");
    EXPECT_EQ(MatchmakingRows(),
              (std::vector<std::string>{"Ana $1000 gas 10", "Cy $1000 gas 10", "Di $1000 gas 10"}));
}

// Puts the local player between two opponents, so the overlay's map order (Bo, Ana, Cy) differs
// from the popup's order with the local player first.
class WaitingScreenTest : public MatchScreensTest {
protected:
    void SetUp() override {
        Player("b", "Bo");
        Player("local", "Ana");
        Player("c", "Cy");
        controller = LoadScene();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests use `controller`,
        // `screen` and `canvas` without checking them again.
        ASSERT_NE(controller, nullptr);
        assets.enterLoadingState.Raise();
        screen = engine::FindObjectOfType<WaitPlayersScreen>();
        ASSERT_NE(screen, nullptr);
        canvas = screen->canvas;
        ASSERT_NE(canvas, nullptr);
    }
    bool Shown() const { return screen->waitForPlayersScreen->activeSelf(); }

    // The status column of the overlay's rows, in map order.
    std::string Statuses() const {
        std::string all;
        for (int i = 1; i <= 3; ++i) {
            const engine::GameObject* row =
                screen->waitForPlayersScreen->Find(fmt::format("Card/Player{0}", i));
            all += (all.empty() ? "" : ", ") + row->Find("Name")->GetComponent<engine::Label>()->text + " " +
                   row->Find("Status")->GetComponent<engine::Label>()->text;
        }
        return screen->waitForPlayersScreen->Find("Card/Title")->GetComponent<engine::Label>()->text + ": " +
               all;
    }

    GameController* controller = nullptr;
    WaitPlayersScreen* screen = nullptr;
    engine::Canvas* canvas = nullptr;
};

TEST_F(WaitingScreenTest, FollowsTheFourTurnEventsAndShowsWhoIsStillActing) {
    struct Step {
        const char* what;
        std::function<void()> act;
        bool shown;
        std::string statuses; // empty: not checked (hidden)
    };
    // The steps build on one another: each starts from the room state the one before left behind,
    // so they can't be reordered or run alone.
    const std::vector<Step> steps = {
        {"decision",
         [&] {
             room.Patch([&] {
                 room.Set("matchState.turnNumber", 1);
                 room.Set("matchState.turnState", "DECISION");
             });
             RunSeconds(0.2);
         },
         false, ""},
        {"chose",
         [&] {
             // The local choice goes through the controller, as a tap would cause it; the test
             // then writes the matching field itself, in the server's part.
             controller->GoToAction("DUMPSTER");
             room.SetPlayerField("local", "action", "DUMPSTER");
         },
         true, "Waiting for the other players: Bo CHOOSING, Ana (you) READY, Cy CHOOSING"},
        {"another chose", [&] { room.SetPlayerField("c", "action", "BUYER"); }, true,
         "Waiting for the other players: Bo CHOOSING, Ana (you) READY, Cy READY"},
        // Nobody left to wait for until the server moves the turn on.
        {"all chose", [&] { room.SetPlayerField("b", "action", "BUYER"); }, true,
         "Everyone is ready: Bo READY, Ana (you) READY, Cy READY"},
        {"go to action", [&] { room.Set("matchState.turnState", "ACTION"); }, false, ""},
        {"finished", [&] { room.SetPlayerField("local", "actionEnded", true); }, true,
         "Waiting for the other players: Bo ACTING, Ana (you) DONE, Cy ACTING"},
        {"another finished", [&] { room.SetPlayerField("b", "actionEnded", true); }, true,
         "Waiting for the other players: Bo DONE, Ana (you) DONE, Cy ACTING"},
        {"next decision", [&] { room.Set("matchState.turnState", "DECISION"); }, false, ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        // After the first step no frame runs between the change and this check, so the overlay has
        // to follow the room's change directly and not on its next update.
        EXPECT_EQ(Shown(), step.shown);
        if (step.shown) {
            EXPECT_EQ(Statuses(), step.statuses);
        }
    }
}

// In the lock round the overlay says whose lock decision the match waits for and at which place, as it
// passes from player to player and from one round to the next, then that the actions are about to start;
// once everyone has acted it says they are done.
TEST_F(WaitingScreenTest, SaysWhatTheLockRoundAndTheActionPhaseWaitFor) {
    // Writes one place's lock round: the players by position, then the position of the one
    // deciding. With {"b", "local"} and 0, entry "0" is b and Bo decides; an index of 2, the
    // length of the order, means that the round is over. One patch carries both, so no state with
    // an index but no order is delivered.
    const auto lockRound = [&](const std::string& key, const std::vector<std::string>& order, int deciding) {
        room.Patch([&] {
            for (std::size_t i = 0; i < order.size(); ++i) {
                room.SetMapEntry("matchState.lockStates." + key + ".playerOrder", std::to_string(i),
                                 order[i]);
            }
            room.Set("matchState.lockStates." + key + ".lockingIndex", deciding);
        });
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        std::string title;
    };
    const std::vector<Step> steps = {
        {"all chose",
         [&] {
             room.SetPlayerField("local", "action", "DUMPSTER");
             room.SetPlayerField("b", "action", "DUMPSTER");
             room.SetPlayerField("c", "action", "BUYER");
         },
         "Everyone is ready"},
        {"the lock round, before its first state", [&] { room.Set("matchState.turnState", "LOCK"); },
         "The actions start in a moment"},
        {"Bo decides at the dumpster",
         [&] {
             lockRound("1:DUMPSTER", {"b", "local"}, 0);
         },
         "Bo may lock the dumpster"},
        {"the dumpster's round is over",
         [&] { room.Set("matchState.lockStates.1:DUMPSTER.lockingIndex", 2); },
         "The actions start in a moment"},
        {"Cy decides at the buyers",
         [&] {
             lockRound("1:BUYER", {"c", "b"}, 0);
         },
         "Cy may lock the buyers"},
        {"the local player's turn to decide",
         [&] {
             // Two rounds are open now, the buyers' and the gas station's, both at index 0. The
             // title keeps to the buyers until index 2 closes that round; then the gas station is
             // the first one open, and its entry 0 is the local player, shown as "You".
             lockRound("1:GAS_STATION", {"local", "c"}, 0);
         },
         "Cy may lock the buyers"}, // the first round under way in the order they came
        {"the buyers' round is over", [&] { room.Set("matchState.lockStates.1:BUYER.lockingIndex", 2); },
         "You may lock the gas station"},
        {"the action phase", [&] { room.Set("matchState.turnState", "ACTION"); }, ""},
        {"the local player finished", [&] { room.SetPlayerField("local", "actionEnded", true); },
         "Waiting for the other players"},
        {"everyone finished",
         [&] {
             room.SetPlayerField("b", "actionEnded", true);
             room.SetPlayerField("c", "actionEnded", true);
         },
         "Everyone is done"},
    };
    // The steps begin with the choices, so the decision phase of turn 1 has to be under way and
    // the local player's own choice made before the loop.
    room.Patch([&] {
        room.Set("matchState.turnNumber", 1);
        room.Set("matchState.turnState", "DECISION");
    });
    RunSeconds(0.2);
    controller->GoToAction("DUMPSTER");
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        // An empty title means that nothing is checked at that step, not even that the overlay is
        // hidden.
        if (!step.title.empty()) {
            ASSERT_TRUE(Shown());
            const std::string shown = Statuses();
            // Compares the part before the first colon, so "Everyone is ready: Bo READY, ..."
            // counts as "Everyone is ready". A title must therefore hold no colon itself. The full
            // text is printed on a failure.
            EXPECT_EQ(shown.substr(0, shown.find(':')), step.title) << shown;
        }
    }
}

TEST_F(WaitingScreenTest, ShowDrawsFromTheNextFrameAndAHideInTheSameFrameWins) {
    screen->Show();
    EXPECT_TRUE(Shown());
    EXPECT_FALSE(canvas->enabled()); // the frame the overlay fills in is not drawn
    engine->RunFrame();
    EXPECT_TRUE(canvas->enabled());

    // The Show in the middle leaves the canvas waiting for the next frame. That pending step may
    // switch the canvas on but must not bring the overlay back.
    screen->Hide();
    screen->Show();
    screen->Hide();
    EXPECT_FALSE(Shown());
    engine->RunFrame();
    EXPECT_FALSE(Shown());
    // Hiding works through the object's active flag and not through the canvas, so an enabled
    // canvas under a hidden overlay is the expected end state.
    EXPECT_TRUE(canvas->enabled());
}

// B and C both have $900 and B comes first in the map, so B is #1 and C #2: the summary numbers
// tied players on, unlike the end of the match, where they share a place. No action is played
// here, so the cells fall back to lastPlace; C has none, which leaves the two spaces in "#2 C
// $900".
TEST_F(MatchScreensTest, TheTurnEndSummaryRanksThePlayersWithTiesInMapOrder) {
    Player("a", "A", 500);
    Player("local", "B", 900, 2);
    Player("c", "C", 900);
    LoadScene();
    assets.enterLoadingState.Raise();
    room.Patch([&] {
        room.SetPlayerField("a", "lastPlace", "SPECIALIST");
        room.SetPlayerField("local", "lastPlace", "DUMPSTER");
        room.Set("matchState.turnNumber", 2);
        room.Set("matchState.turnState", "DECISION");
    });
    RunSeconds(0.5);
    auto* ranking = engine::FindObjectOfType<TurnRankingController>();
    ASSERT_NE(ranking, nullptr);
    std::vector<std::string> cells;
    for (const CarTurnRankingIndicator* cell : ranking->ListCarTurnRankingIndicator) {
        cells.push_back(fmt::format("{0} {1} {2} {3}{4}", cell->playerPosition->text, cell->playerName->text,
                                    cell->lastLocalization->text, cell->playerMoney->text,
                                    cell->playerHasBlock->activeSelf() ? " LOCK" : ""));
    }
    EXPECT_EQ(cells,
              (std::vector<std::string>{"#1 B DUMPSTER $900 LOCK", "#2 C  $900", "#3 A SPECIALIST $500"}));
    EXPECT_EQ(ranking->gameObject()->GetComponent<engine::Animator>(), nullptr);
}

// The summary says what each player did in the turn that ended, not the last place it went to: a sale
// with its amount, a visit to the buyers that sold nothing, a locked player, an idle one.
TEST_F(MatchScreensTest, TheTurnEndSummarySaysWhatEachPlayerDidInTheTurn) {
    struct Case {
        const char* what;
        bool localLocked; // at the buyers
        std::vector<std::string> cells;
    };
    // A and B go to the buyers and C chooses nothing. Whether B is locked during the action phase
    // is the one difference between the cases, and it alone turns "NO SALE" into "LOCKED OUT".
    const std::vector<Case> cases = {
        {"a sale, no sale, idle", false, {"B NO SALE", "A SOLD $210", "C STAYED OUT"}},
        {"a sale, locked out, idle", true, {"B LOCKED OUT", "A SOLD $210", "C STAYED OUT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Player("a", "A", 500);
        Player("local", "B", 900, 2);
        Player("c", "C", 700);
        LoadScene();
        assets.enterLoadingState.Raise();
        room.Patch([&] {
            for (const char* id : {"a", "local", "c"}) {
                room.SetPlayerField(id, "lastPlace", "SPECIALIST"); // from an earlier turn
            }
            // Set back for each case, because the room keeps turn 2 from the case before.
            room.Set("matchState.turnNumber", 1);
            room.Set("matchState.turnState", "DECISION");
        });
        RunSeconds(0.5);
        room.Patch([&] {
            room.SetPlayerField("a", "action", "BUYER");
            room.SetPlayerField("local", "action", "BUYER");
            room.SetPlayerField("local", "locked", c.localLocked);
        });
        // A patch of its own, so the choices and the lock are already in the room when the action
        // phase starts.
        room.Set("matchState.turnState", "ACTION");
        RunSeconds(0.5);
        // The next turn's first frame clears the actions and still carries A's sale.
        room.Patch([&] {
            // A came with 500, so 710 makes the sale of $210 that the cell must show.
            room.SetPlayerField("a", "money", 710);
            for (const char* id : {"a", "local"}) {
                room.SetPlayerField(id, "action", "");
                room.SetPlayerField(id, "lastPlace", "BUYER");
            }
            // The lock is lifted in the same patch that ends the turn. "LOCKED OUT" can thus come
            // only from what the game noted during the action phase, not from the state at the
            // time of the summary.
            room.SetPlayerField("local", "locked", false);
            room.Set("matchState.turnNumber", 2);
            room.Set("matchState.turnState", "DECISION");
        });
        RunSeconds(0.5);
        ASSERT_NE(engine::FindObjectOfType<TurnRankingController>(), nullptr);
        EXPECT_EQ(RankingNamesAndDeeds(), c.cells);
        // Leaves the match scene before the players are removed, so the next case starts with an
        // empty room and a newly built scene.
        SceneManager::LoadScene("LobbyScene");
        engine->RunFrames(2);
        room.Patch([&] {
            for (const char* id : {"a", "local", "c"}) {
                room.RemovePlayer(id);
            }
        });
    }
}

// At the auction the summary tells a player who passed (in every round it was in) from one whose bid
// lost: "PASSED" for no bid, "NO LOT" for a bid beaten, also in the first round of a draw.
TEST_F(MatchScreensTest, TheTurnEndSummaryTellsAPassFromALostBid) {
    struct Round {
        std::int32_t a, local, c; // the bids shown at the round's end; 0 is a pass
    };
    struct Case {
        const char* what;
        std::vector<Round> rounds;
        std::vector<std::string> cells;
    };
    // In the second case A and C draw at 300, then A bids 400 and C passes. C's last bid is 0,
    // like B's, but C did bid once and so gets "NO LOT", while B, with 0 in both rounds, gets
    // "PASSED".
    const std::vector<Case> cases = {
        {"one round", {{300, 0, 250}}, {"A WON THE LOT", "B PASSED", "C NO LOT"}},
        {"a draw, then C passes", {{300, 0, 300}, {400, 0, 0}}, {"A WON THE LOT", "B PASSED", "C NO LOT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Player("a", "A", 2000);
        Player("local", "B", 900);
        Player("c", "C", 700);
        LoadScene();
        assets.enterLoadingState.Raise();
        room.Patch([&] {
            room.Set("matchState.turnNumber", 1);
            room.Set("matchState.turnState", "DECISION");
        });
        RunSeconds(0.5);
        room.Patch([&] {
            for (const char* id : {"a", "local", "c"}) {
                room.SetPlayerField(id, "action", "AUCTION");
            }
        });
        room.Set("matchState.turnState", "ACTION");
        RunSeconds(0.5);
        for (const Round& round : c.rounds) {
            room.Patch([&] {
                // Each round overwrites the same three entries, so by the second round C's 300 is
                // gone from the room. The time run after each patch lets the game see a round
                // before the next replaces it.
                room.SetMapEntry("matchState.auction.publicBids", "a", round.a);
                room.SetMapEntry("matchState.auction.publicBids", "local", round.local);
                room.SetMapEntry("matchState.auction.publicBids", "c", round.c);
            });
            RunSeconds(0.3);
        }
        room.Patch([&] {
            room.Set("matchState.auction.winner", "a");
            room.SetPlayerField("a", "money", 1600);
        });
        RunSeconds(0.3);
        room.Patch([&] {
            for (const char* id : {"a", "local", "c"}) {
                room.SetPlayerField(id, "action", "");
                room.SetPlayerField(id, "lastPlace", "AUCTION");
            }
            room.Set("matchState.turnNumber", 2);
            room.Set("matchState.turnState", "DECISION");
        });
        RunSeconds(0.5);
        ASSERT_NE(engine::FindObjectOfType<TurnRankingController>(), nullptr);
        EXPECT_EQ(RankingNamesAndDeeds(), c.cells);
        SceneManager::LoadScene("LobbyScene");
        engine->RunFrames(2);
        room.Patch([&] {
            for (const char* id : {"a", "local", "c"}) {
                room.RemovePlayer(id);
            }
            // The room outlives the case; without this the next auction would start with a winner
            // already named.
            room.Set("matchState.auction.winner", "");
        });
    }
}

class EndOfMatchTest : public MatchScreensTest {
protected:
    // Also called by hand, once for each further case of the table test, because every case
    // removes its players at the end.
    void SetUp() override {
        Player("a", "A", 800);
        Player("local", "B", 1200);
        Player("c", "C", 1200);
        LoadScene();
        assets.enterLoadingState.Raise();
        RunSeconds(1.1);
    }
    // Takes a client id, not a player id. Winner and status go out in one patch, so the match does
    // not end before its winner is known. The popup is looked up anew, since the one from an
    // earlier case belonged to a scene that is gone.
    void End(const std::string& winner) {
        room.Patch([&] {
            room.Set("game.winner", winner);
            room.Set("game.gameStatus", "ENDED");
        });
        engine->RunFrame();
        popup = engine::FindObjectOfType<EndGamePopup>();
        ASSERT_NE(popup, nullptr);
    }
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        for (const PlayerInfoUIElement* row : popup->playerInfos) {
            rows.push_back(Row(row));
        }
        return rows;
    }
    bool ResultShown() const { return popup->gameObject()->Find("ResultScreen")->activeSelf(); }

    EndGamePopup* popup = nullptr;
};

// Every player gets the result screen after the first touch on the ranking: the place (shared by
// equal money, whatever `winner` the server named), the money, the celebration for a sole winner only,
// and Play again beside Lobby.
TEST_F(EndOfMatchTest, EveryPlayerSeesHowTheyPlacedAndChoosesTheNextStep) {
    struct Case {
        const char* what;
        std::int32_t localMoney; // A has 800, C 1200
        std::vector<std::string> rows;
        const char* title;
        const char* place;
        bool celebration;
        bool playAgain; // pressed; else Lobby
    };
    // Equal money shares the better place and skips the next: 1200, 1200 and 800 give #1, #1 and
    // #3, with B above C by map order. The local player is named as winner in all three cases, yet
    // the title, place and celebration follow the money, even in the last case, where B is second.
    const std::vector<Case> cases = {
        {"a tie at the top",
         1200,
         {"#1 B $1200 gas 10", "#1 C $1200 gas 10", "#3 A $800 gas 10"},
         "IT'S A TIE!",
         "1st (tied) of 3  -  $1200",
         false,
         false},
        {"the sole winner",
         1300,
         {"#1 B $1300 gas 10", "#2 C $1200 gas 10", "#3 A $800 gas 10"},
         "YOU WIN!",
         "1st of 3  -  $1300",
         true,
         true},
        {"second",
         900,
         {"#1 C $1200 gas 10", "#2 B $900 gas 10", "#3 A $800 gas 10"},
         "2ND PLACE",
         "2nd of 3  -  $900",
         false,
         false},
    };
    int lobbies = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // gtest has already run SetUp for the first case; running it again there would add the
        // players twice.
        if (lobbies > 0) {
            SetUp();
        }
        room.SetPlayerField("local", "money", c.localMoney);
        End(room.ClientId()); // the server's `winner` does not decide a tie
        EXPECT_EQ(Rows(), c.rows);
        RunSeconds(1.0);
        engine::Input::InjectClick({270, 480});
        RunSeconds(0.4);
        // The touch starts a change that takes time: the ranking still stands 0.4 seconds after
        // it, and the result must be up by 0.9 seconds.
        EXPECT_FALSE(ResultShown());
        RunSeconds(0.5);
        ASSERT_TRUE(ResultShown());
        EXPECT_EQ(popup->resultTitle->text, c.title);
        EXPECT_EQ(popup->resultPlace->text, c.place);
        EXPECT_EQ(popup->celebration->activeSelf(), c.celebration);
        // The badge and the celebration exclude each other: a sole winner sees the celebration,
        // anyone else the badge with the place.
        EXPECT_EQ(popup->placeBadge->activeSelf(), !c.celebration);
        engine::Input::InjectClick({270, 480}); // a touch beside the buttons chooses nothing
        RunSeconds(3.0);
        // Three seconds pass without a leave, so the result screen does not close by itself in
        // that time either.
        EXPECT_TRUE(room.Leaves().empty());
        (c.playAgain ? popup->playAgainButton : popup->lobbyButton)->onClick.Invoke();
        RunSeconds(0.3);
        EXPECT_EQ(room.Leaves(), std::vector<bool>{true});
        // `lobbyLoads` runs on over the cases, so the expected count rises by one in each: 1, 2,
        // 3. The macro evaluates its argument once, so the increment is counted once.
        EXPECT_EQ(lobbyLoads, ++lobbies);
        EXPECT_EQ(assets.lobbyNotice.playAgain, c.playAgain);
        EXPECT_EQ(ErrorCount("Animator"), 0) << ErrorText(); // every clip finds its objects
        // The notice and the list of leaves belong to the fixture and outlive the case; a leftover
        // from the Play again case would spoil the checks of the next one.
        assets.lobbyNotice.playAgain = false;
        room.ClearLeaves();
        room.Patch([&] {
            for (const char* id : {"a", "local", "c"}) {
                room.RemovePlayer(id);
            }
            // The next SetUp has to load its scene into a running match, not into one that has
            // already ended.
            room.Set("game.gameStatus", "PLAYING");
        });
    }
}

// The press begins before the popup exists and no new one follows, so the held finger alone must
// carry the ranking on to the result. Once there, the same finger must not leave the match; that
// takes one of the buttons.
TEST_F(EndOfMatchTest, AFingerHeldFromBeforeReachesTheResultAtOnceWhichWaitsForAButton) {
    Touch(true);
    End(room.ClientId());
    RunSeconds(1.3);
    EXPECT_TRUE(ResultShown());
    EXPECT_TRUE(room.Leaves().empty());
    Touch(false);
    popup->lobbyButton->onClick.Invoke();
    RunSeconds(0.2);
    EXPECT_EQ(room.Leaves(), std::vector<bool>{true});
}

// The popup keeps its three rows when A has left before the end. The two remaining players still
// tie for first, though the server names C, and the third row must be switched off rather than
// show old or empty data.
TEST_F(EndOfMatchTest, RowsPastThePlayersStayHidden) {
    room.RemovePlayer("a");
    End("client-c");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"#1 B $1200 gas 10", "#1 C $1200 gas 10", "hidden"}));
}

} // namespace
} // namespace Korvadel::Testing
