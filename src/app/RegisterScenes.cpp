// The scenes of this build: the game's "LobbyScene" and "GameScene" (first: "LobbyScene"), or the engine
// demo scene with --demo.
#include "app/RegisterScenes.h"

#include "app/DemoScene.h"
#include "engine/SceneManager.h"
#include "game/scenes/GameSession.h"

#include <memory>

namespace app {

namespace {
// The game's shared assets outlive every scene object, so the session ends only after the engine.
std::unique_ptr<Korvadel::GameSession> session;
} // namespace

std::string RegisterScenes(const AppOptions& options) {
    engine::SceneManager::Register(DemoSceneName, BuildDemoScene);
    if (options.demo) {
        return DemoSceneName;
    }
    Korvadel::GameSessionOptions game;
    game.server = options.server.ToString();
    game.headless = options.headless;
    game.autoplay = options.autoplay;
    game.nickname = options.nickname;
    game.matches = options.matches;
    game.surveyUrl = options.surveyUrl;
    game.analyticsEndpoint = options.analyticsEndpoint;
    game.settingsDir = options.settingsDir;
    game.stopAtPhase = options.stopAtPhase;
    game.stopAtTurn = options.stopAtTurn;
    game.paced = !options.frames.has_value();
    game.recordPath = options.recordFile;
    game.replayPath = options.replayFile;
    game.watch = options.watch;
    game.friends = options.friends;
    if (!options.screenshotDir.empty()) {
        game.autoplayInterval = 0.7f; // every screen stays up long enough to settle and be saved
    }
    session = std::make_unique<Korvadel::GameSession>(game);
    return session->Start();
}

int GameExitCode() {
    return session ? session->result().exitCode : 0;
}

void LeaveGame() {
    if (session) {
        session->LeaveRoom();
    }
}

bool GameLeftRoom() {
    return !session || session->LeftRoom();
}

std::string GameMatchPhase() {
    return session ? session->MatchPhase() : std::string();
}

void EndGame() {
    session.reset();
}

} // namespace app
