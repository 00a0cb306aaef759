// GameSession: one run of the game: the shared assets, the scene registrations and, for unattended
// runs, the autoplay driver, the match reporter and the real-time pacer.
#pragma once

#include "game/autoplay/MatchReporter.h"
#include "game/scenes/GameAssets.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Engine;
class GameObject;
} // namespace engine

namespace analytics {
class AnalyticsClient;
}

namespace net {
class TrafficWriter;
}

namespace Korvadel::Replay {
class ReplaySession;
}

namespace Korvadel {

struct GameSessionOptions {
    std::string server = "127.0.0.1:2567"; // HOST:PORT of the game server
    bool headless = false;                 // print what the player sees, and pace frames to the wall clock
    bool autoplay = false;                 // play through the widgets without a person
    std::string nickname = "Player";       // what autoplay types when asked for a nickname
    int matches = 0;                       // > 0: stop after this many matches (autoplay)
    std::string surveyUrl;                 // the survey the lobby offers; empty: the game's own form
    std::string analyticsEndpoint;         // Measurement Protocol collect URL with its query; empty: off
    std::string settingsDir;        // folder of the stored settings (and the analytics queue); empty: default
    bool paced = true;              // headless: sleep to the wall clock each frame (false: the caller paces)
    std::ostream* report = nullptr; // where the "[play]" lines go; null: stdout
    std::string stopAtPhase;        // non-empty: end the run at this phase ("DECISION") ...
    int stopAtTurn = 1;             // ... of this turn, once the turn change is over
    std::string recordPath;         // non-empty: every socket event of the run is recorded to this file
    std::string replayPath;         // non-empty: play this record instead of connecting (no autoplay)
    bool watch = false;             // watch the first running match the server lists (no autoplay)
    std::string friends;            // "new": create a private match once connected; a code: join that one;
                                    // empty: no
    float autoplayInterval = 0.0f;  // > 0: autoplay answers a screen only once it has been up this long,
                                    // and visits the settings once (the screen tour)
};

// Create it after the engine and keep it until the engine is gone.
class GameSession {
public:
    explicit GameSession(GameSessionOptions options);
    ~GameSession(); // delivers what analytics it can within a second, keeps the rest
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Registers "LobbyScene" and "GameScene" and creates the objects kept across the run (the driver,
    // reporter and pacer when asked for). Returns the scene to load first, "LobbyScene". Throws
    // std::invalid_argument when the server is not HOST:PORT, std::runtime_error when the record cannot
    // be written or the replayed one cannot be read (an unknown format version among the reasons).
    std::string Start();

    GameAssets& assets() { return _assets; }
    // The player asked to quit (Ctrl+C): leaves the room, if any, with consent and closes the
    // connection. Keep running frames until LeftRoom() so the leave reaches the server.
    void LeaveRoom();
    // True once no room is open any more (or none ever was).
    bool LeftRoom() const;
    // The joined match's turn phase ("DECISION", "LOCK", ...); empty outside a match.
    std::string MatchPhase() const;
    // How an unattended run ended (exit code 0 while it has not).
    const AutoplayResult& result() const { return _result; }

private:
    void CreateReplayRunner(bool quitWhenOver);
    // Watches room `roomId` (empty: the first running match listed) as a live replay.
    void BeginWatch(const std::string& roomId, bool quitWhenOver);
    // The lobby's "Watch a match": from the live lobby into the watch of `roomId`.
    void StartWatching(const std::string& roomId);
    // A watch from the lobby is over: back to a live lobby that tells why.
    void StopWatching();

    GameSessionOptions _options;
    engine::Engine* _engine = nullptr; // the engine Start ran on
    GameAssets _assets;
    AutoplayResult _result;
    std::unique_ptr<analytics::AnalyticsClient> _analytics;
    std::unique_ptr<net::TrafficWriter> _record;
    std::vector<std::unique_ptr<Replay::ReplaySession>> _retiredReplays; // watches over; freed with the run
    engine::GameObject* _watchObject = nullptr;                          // the watch's feed, while watching
    engine::GameObject* _replayRunObject = nullptr;                      // the replay's or watch's runner
    std::unique_ptr<Replay::ReplaySession> _replay;
};

} // namespace Korvadel
