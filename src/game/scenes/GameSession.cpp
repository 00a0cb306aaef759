// GameSession: wiring a run of the game.
#include "game/scenes/GameSession.h"

#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "game/autoplay/AutoplayDriver.h"
#include "game/autoplay/RealTimePacer.h"
#include "game/protocol/ListenerErrorLog.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/LobbyScene.h"

#include <stdexcept>

namespace Korvadel {

GameSession::GameSession(GameSessionOptions options) : _options(std::move(options)) {}

std::string GameSession::Start() {
    if (auto error = _assets.networkInfo.SetServer(_options.server)) {
        throw std::invalid_argument(*error);
    }
    Scripts::Networking::ListenerErrorLog::Install();
    engine::SceneManager::Register("LobbyScene", [this] { BuildLobbyScene(_assets); });
    engine::SceneManager::Register("GameScene", [this] { BuildGameScene(_assets); });

    if (_options.headless || _options.autoplay || _options.matches > 0) {
        // Built inactive so that every reference is set before the components wake up.
        engine::GameObject* run = engine::GameObject::Create("UnattendedRun");
        run->SetActive(false);
        engine::DontDestroyOnLoad(run);
        auto* reporter = run->AddComponent<MatchReporter>();
        reporter->roomReference = &_assets.roomReference;
        reporter->enterOutState = &_assets.enterOutState;
        reporter->enterLoadingState = &_assets.enterLoadingState;
        reporter->enterWaitingState = &_assets.enterWaitingState;
        reporter->enterEndedState = &_assets.enterEndedState;
        reporter->enterDisconnected = &_assets.enterDisconnected;
        reporter->enterPlayingState = &_assets.enterPlayingState;
        reporter->onClientOpen = &_assets.onClientOpen;
        reporter->onClientError = &_assets.onClientError;
        reporter->onRoomError = &_assets.onRoomError;
        reporter->matchesToPlay = _options.matches;
        reporter->stopAtPhase = _options.stopAtPhase;
        reporter->stopAtTurn = _options.stopAtTurn;
        reporter->unattended = _options.autoplay || _options.matches > 0;
        reporter->result = &_result;
        if (_options.autoplay) {
            run->AddComponent<AutoplayDriver>()->nickname = _options.nickname;
        }
        // An unattended headless run plays against a real server: its fixed-step clock keeps to the wall
        // clock. (A plain headless run, such as a screenshot, runs its frames as fast as it can.)
        if (_options.headless && (_options.autoplay || _options.matches > 0)) {
            run->AddComponent<RealTimePacer>();
        }
        run->SetActive(true);
    }
    return "LobbyScene";
}

} // namespace Korvadel
