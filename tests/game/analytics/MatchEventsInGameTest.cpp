// The match events as the game logs them: a whole match in a scripted room (real patches through the
// real decoder) with the real game scene and GameController, every event caught as the shared
// AnalyticsController hands it on: its parameters in order with their kinds, where it comes among the
// controller's own decision listeners, each turn's end reported with that turn's facts although the
// frame that starts the next one has cleared them, a sale carried by one "turn_finished" only, an open
// auction nobody went to, and the last turn's end with the match's, before the end sequence.
#include "game/analytics/AnalyticsController.h"

#include "../GameTestEngine.h"
#include "../ScriptedRoom.h"
#include "DescribeEvent.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "engine/StoredSettings.h"
#include "game/match/GameController.h"
#include "game/profile/SettingsKeys.h"
#include "game/protocol/RoomStateController.h"
#include "game/protocol/SceneController.h"
#include "game/scenes/GameAssets.h"
#include "game/scenes/GameScene.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Korvadel::Testing {
namespace {

using engine::SceneManager;
using Networking::AnalyticsController;
using Networking::AnalyticsEvent;

class MatchEventsInGameTest : public GameTestEngine {
protected:
    MatchEventsInGameTest() : analytics(AnalyticsController::Get()) {
        assets.roomReference.room = &room;
        Scripts::Networking::ServerGameConfig& config = assets.roomReference.ServerGameConfig;
        config.gameParameters.auctionTurns = {2, 4};
        config.gameParameters.auctionHiddenItemsAmount = 2;
        config.gameParameters.startingMoney = 1000;
        Scripts::Networking::BuyerConfig buyer;
        buyer.bonus = 12.5f;
        config.buyers.Set("buyer_a", buyer);
        for (const char* id : {"antiques", "tech", "art"}) {
            Scripts::Networking::CategoriesConfig category;
            category.id = id;
            config.categories.Set(id, category);
        }
        SceneManager::Register("GameScene", [this] { BuildGameScene(assets); });
        SceneManager::Register("LobbyScene", [] {});
        engine::GameObject::Create("SceneController")->AddComponent<Scripts::Networking::SceneController>();

        analytics.roomReference = &assets.roomReference;
        analytics.client = nullptr;
        analytics.buyerUsed.clear();
        _handle = analytics.EventLogged.AddListener(
            [this](const AnalyticsEvent& event) { logged.push_back(Describe(event)); });
    }
    // The analytics controller belongs to the engine, so it is let go before the engine ends.
    void TearDown() override {
        analytics.EventLogged.RemoveListener(_handle);
        analytics.roomReference = nullptr;
        analytics.buyerUsed.clear();
        GameTestEngine::TearDown();
    }

    // Map order p2, p1 (local), p3: a second person and a bot.
    GameController* StartMatch() {
        room.Patch([&] {
            room.AddPlayer({.id = "p2", .name = "Bo", .clientId = "client-2", .money = 1000, .gas = 10});
            room.AddPlayer({.id = "p1",
                            .name = "Ana",
                            .clientId = room.ClientId(),
                            .money = 1000,
                            .gas = 10,
                            .buffs = {{"tech", 1}},
                            .lockTokens = 2});
            room.AddPlayer({.id = "p3", .name = "Cy", .clientId = "client-3", .money = 1000, .isBot = true});
        });
        SceneManager::LoadScene("GameScene");
        engine->RunFrame();
        auto* controller = engine::FindObjectOfType<GameController>();
        if (controller != nullptr) {
            // Raised first, so its place among the events shows where the analytics come.
            controller->OnPlayerDecision.AddListener([this] { logged.emplace_back("(OnPlayerDecision)"); });
        }
        assets.enterLoadingState.Raise();
        RunSeconds(1.1);
        return controller;
    }

    // The frame that starts `turn`, as the server sends it: the turn number one up, every player's
    // per-turn fields cleared and the decision phase, together with `alsoInFrame` (what the finished turn
    // still changed in the same patch).
    void StartTurn(
        int turn, const std::function<void()>& alsoInFrame = [] {}) {
        room.Patch([&] {
            alsoInFrame();
            room.Set("matchState.turnNumber", turn);
            for (const char* id : {"p2", "p1", "p3"}) {
                room.SetPlayerField(id, "action", "");
                room.SetPlayerField(id, "locked", false);
                room.SetPlayerField(id, "actionEnded", false);
            }
            room.Set("matchState.specialist", "tech");
            room.Set("matchState.turnState", "DECISION");
        });
    }

    ScriptedRoom room;
    GameAssets assets;
    AnalyticsController& analytics;
    std::vector<std::string> logged;

private:
    engine::ListenerHandle _handle = 0;
};

TEST_F(MatchEventsInGameTest, AWholeMatchLogsEveryEventInOrderWithItsParametersAndKinds) {
    engine::StoredSettings::SetInt(SettingsKeys::AvatarIndex, 2);
    GameController* controller = StartMatch();
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(logged.empty()) << "nothing is logged while the match loads";

    room.Set("game.gameStatus", "PLAYING");
    assets.enterPlayingState.Raise();
    EXPECT_EQ(logged, (std::vector<std::string>{"match_started(room_id:s=scripted-room, avatar_chosen:i=2, "
                                                "number_of_users:i=2, auction_order:s=[ 2 ,4])"}));

    // The first decision phase: no turn has finished yet.
    const std::string local = "room_id:s=scripted-room";
    logged.clear();
    StartTurn(1);
    EXPECT_EQ(logged, (std::vector<std::string>{
                          "(OnPlayerDecision)",
                          "turn_started(" + local +
                              ", current_turn:i=1, sc_count:i=1000, gas_count:i=10, token_count:i=2, "
                              "auction_available:s=False, antiques_boost_count:i=0, tech_boost_count:i=1, "
                              "art_boost_count:i=0)"}));

    // Turn after turn: `play` scripts what happens in the turn, frame by frame as the server sends it;
    // `atTurnEnd` goes into the frame that starts the next one (a sale and the last end of action can
    // share a patch with it). Then the next turn starts and its first frame clears every action.
    struct Turn {
        const char* what;
        std::function<void()> play;
        std::function<void()> atTurnEnd;
        std::vector<std::string> expected; // at the start of the next turn
    };
    const std::vector<Turn> turns = {
        {"turn 1: nothing chosen, the decision timed out",
         [] {},
         [] {},
         {"(OnPlayerDecision)",
          "turn_finished(" + local +
              ", current_turn:i=1, sc_count:i=1000, gas_count:i=10, token_count:i=2, "
              "destination_chosen:s=gas_station_timeout, auction_available:s=False)",
          "turn_started(" + local +
              ", current_turn:i=2, sc_count:i=1000, gas_count:i=10, token_count:i=2, "
              "auction_available:s=True, antiques_boost_count:i=0, tech_boost_count:i=1, "
              "art_boost_count:i=0)"}},
        {"turn 2, an auction turn: a sale at the buyers whose money comes with the next turn's frame, "
         "the other person at the auction",
         [&] {
             room.SetPlayerField("p1", "action", "BUYER");
             room.SetPlayerField("p2", "action", "AUCTION");
             room.Set("matchState.turnState", "LOCK");
             room.SetPlayerField("p1", "gas", 8);
             room.Set("matchState.turnState", "ACTION");
             analytics.buyerUsed = "buyer_a"; // what the sell popup leaves
             analytics.buyerMoneyBefore = 1000;
             analytics.buyerTotalValue = 430;
             analytics.buyerTotalValueNoBoost = 380;
         },
         [&] {
             room.SetPlayerField("p1", "money", 1430);
             room.SetPlayerField("p1", "actionEnded", true);
         },
         {"(OnPlayerDecision)",
          "turn_finished(" + local +
              ", current_turn:i=2, sc_count:i=1430, gas_count:i=8, token_count:i=2, "
              "destination_chosen:s=BUYER, auction_available:s=True, combo_sold_id:s=buyer_a, "
              "combo_bonus_value:d=12.5, combo_default_profit:i=380, combo_total_profit:i=430)",
          "turn_started(" + local +
              ", current_turn:i=3, sc_count:i=1430, gas_count:i=8, token_count:i=2, "
              "auction_available:s=False, antiques_boost_count:i=0, tech_boost_count:i=1, "
              "art_boost_count:i=0)"}},
        {"turn 3: the buyers again without a sale: the last sale is not reported twice; the next turn "
         "is an auction turn, and nothing says it was ignored before anyone chose",
         [&] {
             room.SetPlayerField("p1", "action", "GAS_STATION");
             room.SetPlayerField("p1", "action", "BUYER"); // a second press
             room.SetPlayerField("p2", "action", "DUMPSTER");
             room.Set("matchState.turnState", "LOCK");
             room.SetPlayerField("p1", "gas", 6);
             room.Set("matchState.turnState", "ACTION");
         },
         [] {},
         {"(OnPlayerDecision)",
          "turn_finished(" + local +
              ", current_turn:i=3, sc_count:i=1430, gas_count:i=6, token_count:i=2, "
              "destination_chosen:s=BUYER, auction_available:s=False)",
          "turn_started(" + local +
              ", current_turn:i=4, sc_count:i=1430, gas_count:i=6, token_count:i=2, "
              "auction_available:s=True, antiques_boost_count:i=0, tech_boost_count:i=1, "
              "art_boost_count:i=0)"}},
        {"turn 4: an auction turn nobody went to, the local player at the dumpster",
         [&] {
             room.SetPlayerField("p1", "action", "DUMPSTER");
             room.SetPlayerField("p2", "action", "GAS_STATION");
             room.SetPlayerField("p3", "action", "SPECIALIST");
             room.Set("matchState.turnState", "LOCK");
             room.Patch([&] {
                 room.Set("matchState.turnState", "ACTION");
                 room.SetMapEntry("players.p1.items", "vase", 1);
                 room.SetPlayerField("p1", "lastDumpsterItem", "vase");
             });
         },
         [] {},
         {"(OnPlayerDecision)",
          "turn_finished(" + local +
              ", current_turn:i=4, sc_count:i=1430, gas_count:i=6, token_count:i=2, "
              "destination_chosen:s=DUMPSTER, auction_available:s=True, dumpster_item_obtained:s=vase)",
          "auction_ignored(" + local + ")",
          "turn_started(" + local +
              ", current_turn:i=5, sc_count:i=1430, gas_count:i=6, token_count:i=2, "
              "auction_available:s=False, antiques_boost_count:i=0, tech_boost_count:i=1, "
              "art_boost_count:i=0)"}},
        {"turn 5: the specialist: a new boost, a lock token spent; a sale left while elsewhere is dropped",
         [&] {
             room.SetPlayerField("p1", "action", "SPECIALIST");
             room.Set("matchState.turnState", "LOCK");
             room.SetPlayerField("p1", "lockTokens", 1);
             room.Patch([&] {
                 room.Set("matchState.turnState", "ACTION");
                 room.SetMapEntry("players.p1.buffs", "art", 1);
                 room.SetPlayerField("p1", "lastSpecialistBuff", "art");
             });
             analytics.buyerUsed = "buyer_a";
         },
         [] {},
         {"(OnPlayerDecision)",
          "turn_finished(" + local +
              ", current_turn:i=5, sc_count:i=1430, gas_count:i=6, token_count:i=1, "
              "destination_chosen:s=SPECIALIST, auction_available:s=False, boost_category_obtained:s=art)",
          "turn_started(" + local +
              ", current_turn:i=6, sc_count:i=1430, gas_count:i=6, token_count:i=1, "
              "auction_available:s=False, antiques_boost_count:i=0, tech_boost_count:i=1, "
              "art_boost_count:i=1)"}},
    };
    for (std::size_t k = 0; k < turns.size(); ++k) {
        const Turn& t = turns[k];
        RunSeconds(3.6);
        logged.clear();
        t.play();
        RunSeconds(1.1);
        EXPECT_TRUE(logged.empty()) << t.what << ": nothing is logged within a turn";
        logged.clear();
        StartTurn(static_cast<int>(k) + 2, t.atTurnEnd);
        EXPECT_EQ(logged, t.expected) << t.what;
        EXPECT_TRUE(analytics.buyerUsed.empty()) << t.what << ": emptied after turn_finished";
    }

    // The last turn ends the match: no decision phase follows, so its end comes with the match's, before
    // the end sequence. The ranking lowest first, the local player in the middle.
    RunSeconds(3.6);
    room.SetPlayerField("p1", "action", "BUYER");
    room.Set("matchState.turnState", "ACTION");
    logged.clear();
    room.Patch([&] {
        room.SetPlayerField("p2", "money", 1500);
        room.SetPlayerField("p1", "money", 1200);
        room.SetPlayerField("p3", "money", 800);
        room.SetPlayerField("p1", "lastPlace", "BUYER");
        room.Set("game.winner", "client-2");
        room.Set("game.gameStatus", "ENDED");
    });
    EXPECT_EQ(logged, (std::vector<std::string>{
                          "turn_finished(" + local +
                              ", current_turn:i=6, sc_count:i=1200, gas_count:i=6, token_count:i=1, "
                              "destination_chosen:s=BUYER, auction_available:s=False)",
                          "match_finished(" + local +
                              ", number_of_users:i=2, player_profit:i=200, final_position:i=1, "
                              "first_position_score:i=800, second_position_score:i=1200, "
                              "third_position_score:i=1500)"}));
    EXPECT_TRUE(room.Leaves().empty()) << "the end sequence has not run yet";
    room.Set("game.gameStatus", "ENDED"); // the same value again: nothing
    EXPECT_EQ(logged.size(), 2U);
}

TEST_F(MatchEventsInGameTest, EachTurnStartsAndFinishesOnceWhateverTheFramesRepeat) {
    ASSERT_NE(StartMatch(), nullptr);
    StartTurn(1);
    room.SetPlayerField("p1", "action", "DUMPSTER");
    StartTurn(2);
    logged.clear();
    // The decision phase of turn 2 heard again: no turn has finished, none starts.
    room.Set("matchState.turnState", "LOCK");
    room.Set("matchState.turnState", "DECISION");
    StartTurn(2);
    EXPECT_EQ(logged, (std::vector<std::string>{"(OnPlayerDecision)", "(OnPlayerDecision)"}));
    // The match ends in turn 2, an auction turn nobody went to: its end is reported once, with the
    // match's.
    room.Set("game.gameStatus", "ENDED");
    room.Set("game.gameStatus", "PLAYING");
    room.Set("game.gameStatus", "ENDED");
    ASSERT_EQ(logged.size(), 5U) << ::testing::PrintToString(logged);
    EXPECT_EQ(logged[2].rfind("turn_finished(room_id:s=scripted-room, current_turn:i=2,", 0), 0U)
        << logged[2];
    EXPECT_EQ(logged[3], "auction_ignored(room_id:s=scripted-room)");
    EXPECT_EQ(logged[4].rfind("match_finished(", 0), 0U) << logged[4];
}

// The seat taken back after a lost connection: the game scene is built again on the match under way,
// whose start was reported once already, by the scene before.
TEST_F(MatchEventsInGameTest, ASeatTakenBackDoesNotStartTheMatchAgain) {
    ASSERT_NE(StartMatch(), nullptr);
    engine::GameObject::Create("RoomStateController")
        ->AddComponent<Scripts::Networking::RoomStateController>()
        ->connectionState = Scripts::Networking::RoomConnectionState::Playing;
    assets.enterPlayingState.Raise();
    StartTurn(1);
    RunSeconds(4.0);
    const auto started = [this] {
        return std::count_if(logged.begin(), logged.end(),
                             [](const std::string& line) { return line.rfind("match_started(", 0) == 0; });
    };
    ASSERT_EQ(started(), 1) << ::testing::PrintToString(logged);
    assets.roomReference.rejoinedRoomId = room.RoomId();
    SceneManager::LoadScene("GameScene");
    RunSeconds(1.0);
    ASSERT_NE(engine::FindObjectOfType<GameController>(), nullptr);
    EXPECT_EQ(started(), 1) << ::testing::PrintToString(logged);
}

// The seat taken back twice, each time on a new room of the same match (the same room id) with its
// full state, as the rejoin brings it: in turn 2's decision phase (whose start was logged), then in its
// action phase with the local player locked out (which was logged on the room before). The rebuilt scene
// hears both again; the match still logs each of its events once. The last match's ledger does not hold back
// a new match.
TEST_F(MatchEventsInGameTest, ASeatTakenBackOnANewRoomLogsNoEventOfTheMatchTwice) {
    ASSERT_NE(StartMatch(), nullptr);
    engine::GameObject::Create("RoomStateController")
        ->AddComponent<Scripts::Networking::RoomStateController>()
        ->connectionState = Scripts::Networking::RoomConnectionState::Playing;
    room.Set("game.gameStatus", "PLAYING");
    assets.enterPlayingState.Raise();
    StartTurn(1);
    RunSeconds(3.6);
    room.SetPlayerField("p1", "action", "DUMPSTER");
    StartTurn(2);
    RunSeconds(0.5);

    // A room as the rejoin finds the match: every player, the turn and phase under way.
    const auto fullState = [](ScriptedRoom& fresh, const char* phase, bool locked) {
        fresh.Patch([&] {
            fresh.Set("game.gameStatus", "PLAYING");
            fresh.AddPlayer({.id = "p2", .name = "Bo", .clientId = "client-2", .money = 1000, .gas = 10});
            fresh.AddPlayer({.id = "p1",
                             .name = "Ana",
                             .clientId = fresh.ClientId(),
                             .money = 1000,
                             .gas = 10,
                             .buffs = {{"tech", 1}},
                             .action = std::string(phase) == "DECISION" ? "" : "GAS_STATION",
                             .lockTokens = 2,
                             .locked = locked});
            fresh.AddPlayer({.id = "p3", .name = "Cy", .clientId = "client-3", .money = 1000, .isBot = true});
            fresh.Set("matchState.turnNumber", 2);
            fresh.Set("matchState.specialist", "tech");
            fresh.Set("matchState.turnState", phase);
        });
    };
    const auto takeSeatBack = [this](ScriptedRoom& fresh) {
        assets.roomReference.room = &fresh;
        assets.roomReference.rejoinedRoomId = fresh.RoomId();
        SceneManager::LoadScene("GameScene");
        RunSeconds(1.5);
    };
    ScriptedRoom inDecision(room.ClientId(), room.RoomId());
    fullState(inDecision, "DECISION", false);
    takeSeatBack(inDecision);
    inDecision.SetPlayerField("p1", "action", "GAS_STATION");
    inDecision.Set("matchState.turnState", "LOCK");
    inDecision.Patch([&] {
        inDecision.SetPlayerField("p1", "locked", true);
        inDecision.Set("matchState.turnState", "ACTION");
    });
    RunSeconds(1.5);
    ScriptedRoom locked(room.ClientId(), room.RoomId());
    fullState(locked, "ACTION", true);
    takeSeatBack(locked);
    ASSERT_NE(engine::FindObjectOfType<GameController>(), nullptr);

    // Each event by its name and turn.
    std::map<std::string, int> seen;
    for (const std::string& line : logged) {
        if (line.front() == '(') {
            continue;
        }
        const auto turn = line.find("current_turn:i=");
        const std::string key = line.substr(0, line.find('(')) + " " +
                                (turn == std::string::npos ? "" : line.substr(turn + 15, 1));
        ++seen[key];
    }
    const std::map<std::string, int> once = {{"match_started ", 1},
                                             {"turn_started 1", 1},
                                             {"turn_finished 1", 1},
                                             {"turn_started 2", 1},
                                             {"player_locked 2", 1}};
    EXPECT_EQ(seen, once) << ::testing::PrintToString(logged);

    // Another match (another room id) logs its own events from its start.
    ScriptedRoom next(room.ClientId(), "next-room");
    fullState(next, "DECISION", false);
    logged.clear();
    assets.roomReference.room = &next;
    assets.roomReference.rejoinedRoomId.clear();
    SceneManager::LoadScene("GameScene");
    RunSeconds(1.5);
    ASSERT_EQ(std::count_if(logged.begin(), logged.end(),
                            [](const std::string& line) {
                                return line.rfind("turn_started(room_id:s=next-room, current_turn:i=2", 0) ==
                                       0;
                            }),
              1)
        << ::testing::PrintToString(logged);
    assets.roomReference.room = &room;
}

TEST_F(MatchEventsInGameTest, WithoutALocalPlayerTheTurnPairIsNotLoggedAndTheTurnChangeStillRuns) {
    // The state lost the local player: one error per call point, nothing logged, and the controller's
    // own turn change goes on.
    GameController* controller = StartMatch();
    ASSERT_NE(controller, nullptr);
    StartTurn(1);
    RunSeconds(0.2);
    room.SetPlayerField("p1", "clientId", "someone-else");
    analytics.buyerUsed = "buyer_a";
    log.Clear();
    logged.clear();
    StartTurn(2);
    EXPECT_EQ(logged, std::vector<std::string>{"(OnPlayerDecision)"});
    const std::vector<std::string> errors = log.Errors();
    ASSERT_EQ(errors.size(), 2U);
    EXPECT_EQ(errors[0], "AnalyticsController.OnTurnFinished: no local player in room scripted-room");
    EXPECT_EQ(errors[1], "AnalyticsController.OnTurnStarted: no local player in room scripted-room");
    EXPECT_TRUE(analytics.buyerUsed.empty()) << "the sale is not carried into another turn";
    EXPECT_TRUE(controller->isChangingTurn);
    RunSeconds(3.6);
    EXPECT_FALSE(controller->isChangingTurn);
}

TEST_F(MatchEventsInGameTest, ASaleToABuyerTheConfigurationLacksIsReportedWithoutABonusAndOneError) {
    ASSERT_NE(StartMatch(), nullptr);
    StartTurn(1);
    room.SetPlayerField("p1", "action", "BUYER");
    analytics.buyerUsed = "buyer_gone";
    analytics.buyerMoneyBefore = 1000;
    analytics.buyerTotalValue = 210;
    analytics.buyerTotalValueNoBoost = 200;
    log.Clear();
    logged.clear();
    StartTurn(2, [&] { room.SetPlayerField("p1", "money", 1210); });
    ASSERT_EQ(logged.size(), 3U);
    EXPECT_EQ(logged[1], "turn_finished(room_id:s=scripted-room, current_turn:i=1, sc_count:i=1210, "
                         "gas_count:i=10, token_count:i=2, destination_chosen:s=BUYER, "
                         "auction_available:s=False, combo_sold_id:s=buyer_gone, combo_bonus_value:d=0, "
                         "combo_default_profit:i=200, combo_total_profit:i=210)");
    EXPECT_EQ(log.Errors(),
              std::vector<std::string>{
                  "AnalyticsController.OnTurnFinished: no buyer \"buyer_gone\" in the configuration"});
    EXPECT_TRUE(analytics.buyerUsed.empty());
}

// The sale is reported as the server settled it: not at all when it added nothing, with its own
// figure when it differs from the popup's.
TEST_F(MatchEventsInGameTest, ASaleIsReportedAsTheServerSettledIt) {
    struct Case {
        const char* what;
        std::int32_t moneyAfter;
        std::string sale; // the parameters after auction_available
    };
    const std::vector<Case> cases = {
        {"refused", 1000, ")"},
        {"settled as shown", 1185,
         ", combo_sold_id:s=buyer_a, combo_bonus_value:d=12.5, "
         "combo_default_profit:i=170, combo_total_profit:i=185)"},
        {"settled at another figure", 1170,
         ", combo_sold_id:s=buyer_a, combo_bonus_value:d=12.5, "
         "combo_default_profit:i=170, combo_total_profit:i=170)"},
    };
    ASSERT_NE(StartMatch(), nullptr);
    int turn = 1;
    StartTurn(turn);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        room.SetPlayerField("p1", "action", "BUYER");
        analytics.buyerUsed = "buyer_a"; // what SELL leaves
        analytics.buyerMoneyBefore = 1000;
        analytics.buyerTotalValue = 185;
        analytics.buyerTotalValueNoBoost = 170;
        logged.clear();
        StartTurn(++turn, [&] {
            room.SetPlayerField("p1", "money", c.moneyAfter);
            room.SetPlayerField("p1", "actionEnded", true);
        });
        ASSERT_GE(logged.size(), 2U);
        EXPECT_EQ(logged[1], "turn_finished(room_id:s=scripted-room, current_turn:i=" +
                                 std::to_string(turn - 1) + ", sc_count:i=" + std::to_string(c.moneyAfter) +
                                 ", gas_count:i=10, token_count:i=2, destination_chosen:s=BUYER, "
                                 "auction_available:s=" +
                                 (turn - 1 == 2 ? "True" : "False") + c.sale);
        room.SetPlayerField("p1", "money", 1000);
    }
}

} // namespace
} // namespace Korvadel::Testing
