// What the command line asked for: filled in by main.cpp, read by the scene registration and the game.
#pragma once

#include "app/ServerAddress.h"

#include <cstdint>
#include <optional>
#include <string>

namespace app {

struct AppOptions {
    bool headless = false;             // --headless: no window, no audio device, fixed-step clock
    std::optional<int> frames;         // --frames N: run N frames, then exit 0
    std::string screenshot;            // --screenshot FILE: PNG of the last frame; empty: none
    std::optional<std::uint32_t> seed; // --seed N: the engine's Random seed; none: from the system
    ServerAddress server;              // --server HOST:PORT; default 127.0.0.1:2567
    bool serverGiven = false;          // true when --server was on the command line
    std::string settingsDir;           // --settings DIR; empty: the XDG configuration folder
    double headlessStep = 1.0 / 60.0;  // seconds per frame of the headless clock
    std::string logFile;               // --log FILE: the engine log goes to FILE (not the terminal)
    bool verbose = false;              // --verbose: the engine log also goes to stderr with --log
    std::string soundLog;              // --sound-log FILE: headless, one line per sound played or changed

    // --- game flags (parsed in main.cpp, read by the game's scene registration) ---
    bool demo = false;               // --demo: the engine demo scene instead of the game
    bool autoplay = false;           // --autoplay: play through the widgets without a person
    std::string nickname = "Player"; // --nickname NAME: what autoplay types when asked for a nickname
    int matches = 0;                 // --matches N: play N matches, then exit; 0: no limit
    std::string surveyUrl;           // --survey-url URL: the survey page the lobby opens; empty: the game's
    std::string analyticsEndpoint;   // --analytics-endpoint URL: Measurement Protocol collect URL; empty: off
    std::string analyticsSecretFile; // --analytics-secret-file FILE: the API secret on its first line
    std::string stopAtPhase;         // --screenshot-at PHASE[:TURN]: end the run there (empty: never)
    int stopAtTurn = 1;              //   the turn of it (default 1)
    std::string recordFile; // --record FILE: every socket event of the run, as korvadel-roomdump writes
    std::string replayFile; // --replay FILE: play a record as a spectator instead of connecting
    bool watch = false;     // --watch: watch the first running match the server lists, without a seat
    std::string friends;    // --friends new|CODE: create a private match, or join the one of CODE

    // --- the screen tour ---
    std::string screenshotDir; // --screenshot-dir DIR: a PNG of every distinct screen met (ScreenTour.h)
};

} // namespace app
