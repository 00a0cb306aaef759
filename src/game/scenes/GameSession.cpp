// GameSession: wiring a run of the game.
#include "game/scenes/GameSession.h"

#include "analytics/AnalyticsClient.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "engine/SettingsFile.h"
#include "engine/StoredSettings.h"
#include "engine/Time.h"
#include "game/analytics/AnalyticsController.h"
#include "game/analytics/AnalyticsInitializer.h"
#include "game/autoplay/AutoplayDriver.h"
#include "game/autoplay/RealTimePacer.h"
#include "game/profile/SettingsKeys.h"
#include "game/protocol/GameRoom.h"
#include "game/protocol/ListenerErrorLog.h"
#include "game/protocol/NetworkHandler.h"
#include "game/replay/ReplayHandler.h"
#include "game/replay/ReplayRunner.h"
#include "game/replay/ReplaySession.h"
#include "game/replay/WatchFeed.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/LobbyScene.h"
#include "net/TrafficRecord.h"

#include <fmt/format.h>

#include <filesystem>
#include <random>
#include <stdexcept>

namespace Korvadel {

namespace {

// A random id made on a client's first start and kept in its stored settings (an instance folder has
// its own: SettingsKeys::InstanceKeys).
std::string AnalyticsClientId() {
    std::string id = engine::StoredSettings::GetString(SettingsKeys::AnalyticsClientId);
    if (id.empty()) {
        std::random_device random;
        id = fmt::format("{:08x}{:08x}.{:08x}{:08x}", random(), random(), random(), random());
        engine::StoredSettings::SetString(SettingsKeys::AnalyticsClientId, id);
    }
    return id;
}

// The analytics client, its queue beside the stored settings, and the persistent object that starts
// it and runs its continuations each frame (none when analytics are off: the client then drops every
// event).
std::unique_ptr<analytics::AnalyticsClient> StartAnalytics(const std::string& endpoint,
                                                           const std::string& settingsDir) {
    analytics::AnalyticsSettings settings;
    settings.endpoint = endpoint;
    // Beside the stored settings this client uses (a second client on a folder in use has an instance
    // folder of its own, and sends its own queue under its own id); without an engine, the session's
    // folder, else the default one.
    std::string folder;
    if (engine::Engine::Current() != nullptr) {
        folder = engine::StoredSettings::Folder();
    }
    if (folder.empty()) {
        folder = settingsDir.empty() ? engine::SettingsFile::DefaultFolder() : settingsDir;
    }
    settings.databasePath = (std::filesystem::path(folder) / "analytics-queue.db").string();
    settings.clientId = AnalyticsClientId();
    settings.collectionEnabled = Networking::AnalyticsController::CollectionEnabled();
    settings.log = [](analytics::LogLevel level, std::string_view line) {
        engine::Log::Line(
            level == analytics::LogLevel::Error ? engine::LogLevel::Error : engine::LogLevel::Info, line);
    };
    auto client = std::make_unique<analytics::AnalyticsClient>(std::move(settings));
    if (endpoint.empty()) {
        // Switched off by the player's settings, not a missing dependency: nothing to start or report.
        engine::Log::Info("Analytics are off (no --analytics-endpoint)");
        return client;
    }
    engine::GameObject* object = engine::GameObject::Create("AnalyticsInitializer");
    object->SetActive(false);
    engine::DontDestroyOnLoad(object);
    object->AddComponent<Networking::AnalyticsInitializer>()->client = client.get();
    object->SetActive(true);
    return client;
}

} // namespace

GameSession::GameSession(GameSessionOptions options) : _options(std::move(options)) {}

GameSession::~GameSession() {
    // The controller lives as long as its engine; an engine still running drops its references to us.
    if (_engine != nullptr && engine::Engine::Current() == _engine) {
        auto& controller = Networking::AnalyticsController::Get();
        controller.client = nullptr;
        controller.roomReference = nullptr;
    }
}

std::string GameSession::Start() {
    if (auto error = _assets.networkInfo.SetServer(_options.server)) {
        throw std::invalid_argument(*error);
    }
    _engine = &engine::Engine::Require();
    Scripts::Networking::ListenerErrorLog::Install();
    if (!_options.surveyUrl.empty()) {
        _assets.surveyUrl = _options.surveyUrl;
    }
    _assets.lobbyNotice.friendsRequest = _options.friends;
    engine::SceneManager::Register("LobbyScene", [this] { BuildLobbyScene(_assets); });
    engine::SceneManager::Register("GameScene", [this] { BuildGameScene(_assets); });

    if (!_options.recordPath.empty()) {
        // On the game's clock: a replay plays each event in the frame it was received or sent in.
        _record =
            std::make_unique<net::TrafficWriter>(_options.recordPath, [] { return engine::Time::time(); });
        if (!_record->Ok()) {
            throw std::runtime_error("cannot write the record " + _options.recordPath);
        }
        _assets.trafficRecord = _record.get();
    }
    if (!_options.replayPath.empty()) {
        _replay = std::make_unique<Replay::ReplaySession>(_options.replayPath);
        if (!_replay->Ok()) {
            throw std::runtime_error(_replay->Error());
        }
        _assets.replay = _replay.get();
        // A replay tells no analytics service about a match it only shows again.
        _options.analyticsEndpoint.clear();
        _options.autoplay = false;
        _options.matches = 0;
        engine::Log::Info("Replaying {0}", _options.replayPath);
    }
    // Watching plays the live connection through the replay's path: nothing is sent, and the replay's
    // controls hold the view back, catch it up or jump to now.
    const bool quitAfterWatch = _options.watch && (_options.headless || _options.matches > 0);
    if (_options.watch) {
        _options.analyticsEndpoint.clear();
        _options.autoplay = false;
        _options.matches = 0;
    }
    _assets.startWatching = [this](const std::string& roomId) { StartWatching(roomId); };

    _analytics = StartAnalytics(_options.analyticsEndpoint, _options.settingsDir);
    _assets.analyticsClient = _analytics.get();
    auto& controller = Networking::AnalyticsController::Get();
    controller.roomReference = &_assets.roomReference;
    controller.client = _analytics.get();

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
        reporter->onClientClose = &_assets.onClientClose;
        reporter->onRoomError = &_assets.onRoomError;
        reporter->matchesToPlay = _options.matches;
        reporter->stopAtPhase = _options.stopAtPhase;
        reporter->stopAtTurn = _options.stopAtTurn;
        reporter->unattended = _options.autoplay || _options.matches > 0;
        reporter->result = &_result;
        reporter->out = _options.report;
        if (_options.autoplay) {
            auto* driver = run->AddComponent<AutoplayDriver>();
            driver->nickname = _options.nickname;
            driver->reporter = reporter;
            if (_options.autoplayInterval > 0.0f) {
                driver->actionInterval = _options.autoplayInterval;
                driver->waitOnEveryScreen = true;
                driver->visitSettings = true;
            }
            reporter->driverRetries = true;
        }
        // A headless run keeps its fixed-step clock to the wall clock: against a real server what the game
        // times in seconds lasts as long as on a phone, and an idle client sleeps. A run of a given
        // number of frames (a screenshot) runs them as fast as it can; so does a client whose caller
        // paces it (several clients on one thread).
        if (_options.headless && _options.paced) {
            run->AddComponent<RealTimePacer>();
        }
        run->SetActive(true);
    }
    if (_replay) {
        CreateReplayRunner(_options.headless);
    }
    if (_options.watch) {
        BeginWatch({}, quitAfterWatch);
    }
    return "LobbyScene";
}

} // namespace Korvadel

namespace Korvadel {

void GameSession::CreateReplayRunner(bool quitWhenOver) {
    engine::GameObject* run = engine::GameObject::Create("ReplayRun");
    run->SetActive(false);
    engine::DontDestroyOnLoad(run);
    auto* runner = run->AddComponent<Replay::ReplayRunner>();
    runner->session = _replay.get();
    runner->roomReference = &_assets.roomReference;
    runner->quitWhenOver = quitWhenOver;
    runner->out = _options.report;
    runner->result = &_result;
    _assets.replayRunner = runner;
    _replayRunObject = run;
    run->SetActive(true);
}

void GameSession::BeginWatch(const std::string& roomId, bool quitWhenOver) {
    _replay = std::make_unique<Replay::ReplaySession>(Replay::ReplaySession::Live{});
    _assets.replay = _replay.get();
    _assets.roomReference.spectating = true;
    engine::GameObject* feed = engine::GameObject::Create("WatchFeed");
    feed->SetActive(false);
    engine::DontDestroyOnLoad(feed);
    _watchObject = feed;
    auto* watch = feed->AddComponent<Replay::WatchFeed>();
    watch->session = _replay.get();
    watch->endpoint = _assets.networkInfo.EndPoint();
    watch->roomToWatch = roomId;
    CreateReplayRunner(quitWhenOver);
    if (!quitWhenOver) {
        _assets.replayRunner->onLiveOver = [this] { StopWatching(); };
    }
    feed->SetActive(true);
    engine::Log::Info("Watching {0} of {1}", roomId.empty() ? "the first running match" : "room " + roomId,
                      watch->endpoint);
}

void GameSession::StartWatching(const std::string& roomId) {
    if (_replay) {
        return; // a replay, or a watch already under way
    }
    // The lobby's connection goes: the watch has its own, played through a replay handler.
    if (auto* handler = engine::FindObjectOfType<Scripts::Networking::NetworkHandler>()) {
        handler->DisconnectFromServer();
        engine::Destroy(handler->gameObject());
    }
    BeginWatch(roomId, false);
    engine::SceneManager::LoadSceneAsync("LobbyScene", engine::LoadSceneMode::Single);
}

void GameSession::StopWatching() {
    if (!_replay || !_replay->IsLive()) {
        return;
    }
    _assets.lobbyNotice.message =
        _replay->Failed() ? "Watching stopped: " + _replay->Message() : "The match you watched is over.";
    for (engine::GameObject* object : {_watchObject, _replayRunObject}) {
        if (object != nullptr) {
            engine::Destroy(object);
        }
    }
    _watchObject = nullptr;
    _replayRunObject = nullptr;
    if (auto* handler = engine::FindObjectOfType<Replay::ReplayHandler>()) {
        engine::Destroy(handler->gameObject());
    }
    _assets.replay = nullptr;
    _assets.replayRunner = nullptr;
    _assets.roomReference.spectating = false;
    _retiredReplays.push_back(std::move(_replay)); // still read by objects that go at the end of the frame
    if (auto* engine = engine::Engine::Current()) {
        engine->SetTimeScale(1.0);
    }
    engine::SceneManager::LoadSceneAsync("LobbyScene", engine::LoadSceneMode::Single);
}

void GameSession::LeaveRoom() {
    if (auto* handler = engine::FindObjectOfType<Scripts::Networking::NetworkHandler>()) {
        handler->DisconnectFromServer();
    }
}

bool GameSession::LeftRoom() const {
    const auto* handler = engine::FindObjectOfType<Scripts::Networking::NetworkHandler>();
    return handler == nullptr || !handler->InRoom();
}

std::string GameSession::MatchPhase() const {
    Scripts::Networking::GameRoom* room = _assets.roomReference.room;
    return room != nullptr ? room->State().matchState.turnState : std::string();
}

} // namespace Korvadel
