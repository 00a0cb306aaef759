// GameSession: one run of the game: the shared assets, the scene registrations and, for unattended
// runs, the autoplay driver, the match reporter and the real-time pacer.
#pragma once

#include "game/autoplay/MatchReporter.h"
#include "game/scenes/GameAssets.h"

#include <string>

namespace Korvadel {

struct GameSessionOptions {
    std::string server = "127.0.0.1:2567"; // HOST:PORT of the game server
    bool headless = false;                 // print what the player sees, and pace frames to the wall clock
    bool autoplay = false;                 // play through the widgets without a person
    std::string nickname = "Player";       // what autoplay types when asked for a nickname
    int matches = 0;                       // > 0: stop after this many matches (autoplay)
    std::string stopAtPhase;               // non-empty: end the run at this phase ("DECISION") ...
    int stopAtTurn = 1;                    // ... of this turn, once the turn change is over
};

// Create it after the engine and keep it until the engine is gone.
class GameSession {
public:
    explicit GameSession(GameSessionOptions options);
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Registers "LobbyScene" and "GameScene" and creates the objects kept across the run (the driver,
    // reporter and pacer when asked for). Returns the scene to load first, "LobbyScene". Throws
    // std::invalid_argument when the server is not HOST:PORT.
    std::string Start();

    GameAssets& assets() { return _assets; }
    // How an unattended run ended (exit code 0 while it has not).
    const AutoplayResult& result() const { return _result; }

private:
    GameSessionOptions _options;
    GameAssets _assets;
    AutoplayResult _result;
};

} // namespace Korvadel
