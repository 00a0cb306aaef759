// Scene changes: the scene controller's three responses, the wait for the local player, the lobby
// loader, and a second lobby load replacing the connection handler. Uses the game's real scene builders;
// the server address points at a closed local port, so the handler's connection fails harmlessly.
#include "game/protocol/SceneController.h"

#include "GameTestEngine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "game/match/GameController.h"
#include "game/protocol/NetworkHandler.h"
#include "game/scenes/GameSession.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace Korvadel;
using engine::SceneManager;

namespace {

class SceneFlowTest : public Testing::GameTestEngine {
protected:
    SceneFlowTest() : session(Options()) { firstScene = session.Start(); }

    static GameSessionOptions Options() {
        GameSessionOptions options;
        options.server = "127.0.0.1:9"; // nothing listens there
        return options;
    }
    static std::vector<std::string> Loaded() {
        std::vector<std::string> names;
        for (engine::Scene* scene : SceneManager::LoadedScenes()) {
            names.push_back(scene->name());
        }
        return names;
    }
    long Count(const std::string& line) const {
        const std::vector<std::string> infos = log.Infos();
        return std::count(infos.begin(), infos.end(), line);
    }

    GameSession session;
    std::string firstScene;
};

} // namespace

TEST_F(SceneFlowTest, ReloadingTheLobbyLeavesOneHandlerThatConnectsAgain) {
    EXPECT_EQ(firstScene, "LobbyScene");
    SceneManager::LoadScene(firstScene);
    engine->RunFrames(2);
    auto* first = engine::FindObjectOfType<Scripts::Networking::NetworkHandler>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject()->scene(), SceneManager::KeptScene());
    EXPECT_EQ(Count("Connecting to ws://127.0.0.1:9"), 1);

    SceneManager::LoadScene("LobbyScene");
    engine->RunFrames(3);
    const auto handlers = engine::FindObjectsOfType<Scripts::Networking::NetworkHandler>();
    ASSERT_EQ(handlers.size(), 1u);
    EXPECT_NE(handlers[0], first);
    EXPECT_EQ(engine::FindObjectsOfType<Scripts::Networking::SceneController>().size(), 1u);
    EXPECT_EQ(Count("Connecting to ws://127.0.0.1:9"), 2);
    EXPECT_NE(handlers[0]->Client(), nullptr);
}

TEST_F(SceneFlowTest, SceneControllerAnswersTheConnectionStates) {
    SceneManager::LoadScene("LobbyScene");
    engine->RunFrame();
    auto* scenes = engine::FindObjectOfType<Scripts::Networking::SceneController>();
    ASSERT_NE(scenes, nullptr);

    // No room: the wait logs "Connecting" once a frame and never opens the game scene.
    log.Clear();
    scenes->EnterWaitingState();
    engine->RunFrames(4);
    EXPECT_EQ(Count("Connecting"), 5); // at once, then once in each of the four frames
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"LobbyScene"}));

    SceneManager::LoadSceneAsync("GameScene", engine::LoadSceneMode::Additive);
    engine->RunFrames(2);
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"LobbyScene", "GameScene"}));
    scenes->EnterPlayingState();
    engine->RunFrames(2);
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"GameScene"}));
    scenes->EnterOutState();
    engine->RunFrames(2);
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"LobbyScene"}));
}

TEST_F(SceneFlowTest, GameSceneOpenedFirstSendsTheApplicationToTheLobby) {
    SceneManager::LoadScene("GameScene");
    engine->RunFrames(2);
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"LobbyScene"}));
}

TEST_F(SceneFlowTest, DestinationPressesOutsideADecisionOnlyPublishTheChoiceOnce) {
    SceneManager::LoadScene("LobbyScene");
    engine->RunFrame();
    SceneManager::LoadSceneAsync("GameScene", engine::LoadSceneMode::Additive);
    engine->RunFrames(2);
    auto* controller = engine::FindObjectOfType<GameController>();
    ASSERT_NE(controller, nullptr);
    int chose = 0;
    controller->OnPlayerChoseAction.AddListener([&] { ++chose; });

    controller->isChangingTurn = true;
    controller->GoToAction("DUMPSTER"); // during the turn change: nothing at all
    EXPECT_EQ(chose, 0);
    controller->isChangingTurn = false;
    controller->GoToAction("DUMPSTER"); // no decision phase (no room): no command, one publication
    controller->GoToAction("BUYER");
    EXPECT_EQ(chose, 1);
    EXPECT_FALSE(log.Contains("Cannot send"));
}
