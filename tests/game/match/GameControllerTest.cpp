// The game scene's turn cycle against a scripted room: the load and its "ready", the waits of the turn
// change and the turn end popup, presses during the change, the order of the phase events, the end of
// the local player's action, the end of the match, the matchmaking popup's rows, and which opponent
// card a player gets whichever way the load is reached. Uses the game's real scene builder.
#include "game/match/GameController.h"
#include "game/players/EndGamePopup.h"

#include "GameTestEngine.h"
#include "ScriptedRoom.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "game/match/MatchmakingPopup.h"
#include "game/players/EnemyPlayerController.h"
#include "game/players/PlayerInfoUIElement.h"
#include "game/players/TurnEndPopup.h"
#include "game/protocol/RoomStateController.h"
#include "game/protocol/SceneController.h"
#include "game/scenes/GameAssets.h"
#include "game/scenes/GameScene.h"

#include <string>
#include <vector>

namespace Korvadel::Testing {
namespace {

using engine::SceneManager;

class GameControllerTest : public GameTestEngine {
protected:
    GameControllerTest() {
        assets.roomReference.room = &room;
        SceneManager::Register("GameScene", [this] { BuildGameScene(assets); });
        SceneManager::Register("LobbyScene", [this] { ++lobbyLoads; });
        // A scene controller present means the lobby came first: the game scene stays.
        engine::GameObject::Create("SceneController")->AddComponent<Scripts::Networking::SceneController>();
    }

    // Map order p2, p1 (local), p3.
    void AddPlayers() {
        room.Patch([&] {
            room.AddPlayer({.id = "p2", .name = "Bo", .clientId = "client-2"});
            room.AddPlayer({.id = "p1", .name = "Ana", .clientId = room.ClientId()});
            room.AddPlayer({.id = "p3", .name = "Cy", .clientId = "client-3", .isBot = true});
        });
    }

    GameController* LoadScene() {
        SceneManager::LoadScene("GameScene");
        engine->RunFrame();
        return engine::FindObjectOfType<GameController>();
    }

    // The figure (by object name) showing the player `id`; empty when none does.
    static std::string FigureOf(const std::string& id) {
        for (EnemyPlayerController* figure : engine::FindObjectsOfType<EnemyPlayerController>()) {
            if (figure->playerState() != nullptr && figure->playerState()->id == id) {
                return figure->gameObject()->name();
            }
        }
        return {};
    }

    void StartTurn(int number) {
        room.Patch([&] {
            room.Set("matchState.turnNumber", number);
            room.Set("matchState.turnState", "DECISION");
        });
    }

    static bool TurnEndPopupShown() { return engine::FindObjectOfType<TurnEndPopup>() != nullptr; }

    ScriptedRoom room;
    GameAssets assets;
    int lobbyLoads = 0;
};

TEST_F(GameControllerTest, TheLoadBindsEveryPlayerAndSendsReadyOneSecondLater) {
    AddPlayers();
    GameController* controller = LoadScene();
    ASSERT_NE(controller, nullptr);
    assets.enterLoadingState.Raise();
    EXPECT_EQ(controller->localPlayerState(), room.State().players.Get("p1"));
    EXPECT_EQ(FigureOf("p2"), "Opponent1");
    EXPECT_EQ(FigureOf("p3"), "Opponent2");
    RunSeconds(0.9);
    EXPECT_TRUE(room.Sent().empty());
    RunSeconds(0.2);
    EXPECT_EQ(room.SentNames(), std::vector<std::string>{"ready"});

    // A load that outlasts the server's wait: the match started meanwhile, and the ready would be
    // refused.
    room.ClearSent();
    assets.enterLoadingState.Raise();
    room.Set("game.gameStatus", "PLAYING");
    RunSeconds(1.1);
    EXPECT_TRUE(room.Sent().empty());
}

TEST_F(GameControllerTest, OpponentCardsDoNotDependOnWhenTheSceneArrives) {
    AddPlayers();
    // The room is already loading when the scene comes: the load runs on activation, with the
    // figures as the scene builder lists them.
    auto* states = engine::GameObject::Create("RoomStateController")
                       ->AddComponent<Scripts::Networking::RoomStateController>();
    states->connectionState = Scripts::Networking::RoomConnectionState::Loading;
    GameController* controller = LoadScene();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->localPlayerState(), room.State().players.Get("p1"));
    EXPECT_EQ(FigureOf("p2"), "Opponent1");
    EXPECT_EQ(FigureOf("p3"), "Opponent2");
    // The figures found by walking the scene (from the last to the first) are the same list.
    ASSERT_EQ(controller->enemies.size(), 2u);
    EXPECT_EQ(controller->enemies[0]->gameObject()->name(), "Opponent1");
    EXPECT_EQ(controller->enemies[1]->gameObject()->name(), "Opponent2");
    RunSeconds(1.1);
    EXPECT_EQ(room.SentNames(), std::vector<std::string>{"ready"});
}

// A slow load can outlast the server's wait for "ready": the match is playing when the scene comes.
// The player still takes part from the phase under way: no matchmaking popup waits for a start that
// is over, no "ready" goes out to be refused, and the turn's decision works as in any turn.
TEST_F(GameControllerTest, ASceneArrivingOnceTheMatchPlaysJoinsThePhaseUnderWay) {
    AddPlayers();
    StartTurn(1);
    auto* states = engine::GameObject::Create("RoomStateController")
                       ->AddComponent<Scripts::Networking::RoomStateController>();
    states->connectionState = Scripts::Networking::RoomConnectionState::Playing;
    GameController* controller = LoadScene();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->localPlayerState(), room.State().players.Get("p1"));
    EXPECT_EQ(FigureOf("p2"), "Opponent1");
    EXPECT_EQ(engine::FindObjectOfType<Networking::MatchmakingPopup>(), nullptr);
    RunSeconds(1.5);
    EXPECT_FALSE(controller->isChangingTurn);
    EXPECT_TRUE(room.Sent().empty()) << "no ready once the match plays";
    controller->GoToAction("DUMPSTER");
    EXPECT_EQ(room.SentNames(), std::vector<std::string>{"DUMPSTER"});
    // The next phase reaches it as in any match.
    int wentToAction = 0;
    controller->OnPlayerGoToAction.AddListener([&] { ++wentToAction; });
    room.Set("matchState.turnState", "ACTION");
    EXPECT_EQ(wentToAction, 1);
}

TEST_F(GameControllerTest, TurnChangeWaitsAndIgnoresPressesMeanwhile) {
    AddPlayers();
    GameController* controller = LoadScene();
    assets.enterLoadingState.Raise();
    RunSeconds(1.1);
    room.ClearSent();
    int chose = 0;
    controller->OnPlayerChoseAction.AddListener([&] { ++chose; });

    // Turn 1: 0.1 s, no popup.
    StartTurn(1);
    EXPECT_TRUE(controller->isChangingTurn);
    controller->GoToAction("DUMPSTER");
    EXPECT_TRUE(room.Sent().empty());
    EXPECT_EQ(chose, 0);
    RunSeconds(0.2);
    EXPECT_FALSE(controller->isChangingTurn);
    EXPECT_FALSE(TurnEndPopupShown());
    controller->GoToAction("DUMPSTER");
    EXPECT_EQ(room.SentNames(), std::vector<std::string>{"DUMPSTER"});
    EXPECT_EQ(chose, 1);

    // Later turns: 0.3 s, the popup for 3 s, then 0.1 s.
    room.Set("matchState.turnState", "ACTION");
    room.ClearSent();
    StartTurn(2);
    RunSeconds(0.2);
    EXPECT_FALSE(TurnEndPopupShown());
    RunSeconds(0.2); // 0.4 s
    EXPECT_TRUE(TurnEndPopupShown());
    controller->GoToAction("BUYER");
    RunSeconds(2.8); // 3.2 s
    EXPECT_TRUE(TurnEndPopupShown());
    EXPECT_TRUE(controller->isChangingTurn);
    controller->GoToAction("BUYER");
    RunSeconds(0.3); // 3.5 s
    EXPECT_FALSE(TurnEndPopupShown());
    EXPECT_FALSE(controller->isChangingTurn);
    EXPECT_TRUE(room.Sent().empty());
    controller->GoToAction("BUYER");
    EXPECT_EQ(room.SentNames(), std::vector<std::string>{"BUYER"});
}

TEST_F(GameControllerTest, PhaseEventsComeInOrderWithOrWithoutAChoice) {
    AddPlayers();
    GameController* controller = LoadScene();
    assets.enterLoadingState.Raise();
    std::vector<std::string> events;
    controller->OnPlayerChoseAction.AddListener([&] { events.push_back("chose"); });
    controller->OnPlayerGoToAction.AddListener([&] { events.push_back("go"); });
    controller->OnPlayerDecision.AddListener([&] { events.push_back("decision"); });
    controller->OnPlayerFinishAction.AddListener([&] { events.push_back("finished"); });

    StartTurn(1);
    RunSeconds(0.2);
    controller->GoToAction("GAS_STATION");
    room.Set("matchState.turnState", "LOCK");
    room.Set("matchState.turnState", "ACTION");
    EXPECT_EQ(events, (std::vector<std::string>{"decision", "chose", "go"}));

    // No choice this turn: both at the start of the action phase, the choice first.
    events.clear();
    StartTurn(2);
    RunSeconds(3.6);
    room.Set("matchState.turnState", "ACTION");
    EXPECT_EQ(events, (std::vector<std::string>{"decision", "chose", "go"}));

    // The end of the action: only the local player's actionEnded turning true.
    events.clear();
    room.SetPlayerField("p2", "actionEnded", true);
    EXPECT_TRUE(events.empty());
    room.SetPlayerField("p1", "money", 20);
    EXPECT_TRUE(events.empty());
    room.SetPlayerField("p1", "actionEnded", true);
    EXPECT_EQ(events, std::vector<std::string>{"finished"});
    room.SetPlayerField("p1", "actionEnded", false);
    EXPECT_EQ(events, std::vector<std::string>{"finished"});
}

TEST_F(GameControllerTest, TheEndOfTheMatchLeavesConsentedAndLoadsTheLobbyOnce) {
    AddPlayers();
    LoadScene();
    assets.enterLoadingState.Raise();
    RunSeconds(1.1);
    platform::InputEvent press;
    press.kind = platform::InputEvent::Kind::PointerDown;
    press.position = {270, 480};
    press.pointer = 1;
    press.touch = true;
    engine::Input::Inject(press); // held: the end popup's touch wait passes, up to its result screen

    room.Patch([&] {
        room.Set("game.winner", "client-2");
        room.Set("game.gameStatus", "ENDED");
    });
    room.Set("game.gameStatus", "ENDED"); // nothing sent: the same value
    room.Set("game.gameStatus", "PLAYING");
    room.Set("game.gameStatus", "ENDED"); // a second end while the first runs starts nothing
    RunSeconds(2.0);
    EXPECT_TRUE(room.Leaves().empty());
    EXPECT_EQ(lobbyLoads, 0);
    const std::vector<EndGamePopup*> popups = engine::FindObjectsOfType<EndGamePopup>();
    ASSERT_EQ(popups.size(), 1u);
    popups[0]->lobbyButton->onClick.Invoke();
    RunSeconds(0.2);
    EXPECT_EQ(room.Leaves(), std::vector<bool>{true});
    EXPECT_EQ(lobbyLoads, 1);
    press.kind = platform::InputEvent::Kind::PointerUp;
    engine::Input::Inject(press);
}

TEST_F(GameControllerTest, MatchmakingRowsFollowMapOrderAmongTheOpponents) {
    room.AddPlayer({.id = "p2", .name = "Bo", .clientId = "client-2"});
    room.AddPlayer({.id = "p1", .name = "Ana", .clientId = room.ClientId()});
    LoadScene();
    engine->RunFrame(); // the popup, made in the controller's first frame, starts in the next
    auto* popup = engine::FindObjectOfType<Networking::MatchmakingPopup>();
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->remotePlayersElements.size(), 2u);
    ASSERT_NE(popup->localPlayerElement, nullptr);
    auto name = [](PlayerInfoUIElement* row) {
        return row->text != nullptr ? row->text->text : "(no label)";
    };
    EXPECT_EQ(name(popup->localPlayerElement), "Ana");
    EXPECT_EQ(name(popup->remotePlayersElements[0]), "Bo");
    EXPECT_EQ(name(popup->remotePlayersElements[1]), "");

    // Two players arriving in one patch fill one row each (the second one beyond the rows is shown
    // nowhere).
    room.Patch([&] {
        room.AddPlayer({.id = "p3", .name = "Cy", .clientId = "client-3"});
        room.AddPlayer({.id = "p4", .name = "Di", .clientId = "client-4"});
    });
    engine->RunFrame();
    EXPECT_EQ(name(popup->remotePlayersElements[0]), "Bo");
    EXPECT_EQ(name(popup->remotePlayersElements[1]), "Cy");
}

} // namespace
} // namespace Korvadel::Testing
