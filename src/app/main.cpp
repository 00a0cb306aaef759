// Korvadel's entry point: parse the command line, pick a backend, register the scenes, run the frames.
#include "analytics/EndpointSecret.h"
#include "app/AppOptions.h"
#include "app/RegisterScenes.h"
#include "app/ScreenTour.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "game/match/FriendsCode.h"
#include "game/profile/SettingsKeys.h"
#include "platform/Backend.h"
#include "platform/HeadlessBackend.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>

namespace {

// Set by Ctrl+C (SIGINT); the frame loop reads it. A second Ctrl+C ends the program at once.
volatile std::sig_atomic_t interrupted = 0;

// A signal handler may do very little, so this one only raises the flag; the log line, the leave
// request and the wait for its answer all happen in Run's frame loop, which reads the flag once
// per frame.
extern "C" void OnInterrupt(int) {
    interrupted = 1;
    // Puts the system's default action back, so the next SIGINT kills the process even when a
    // frame is stuck and the loop never gets to look at the flag.
    std::signal(SIGINT, SIG_DFL);
}

// The engine log goes to a file (--log) and/or stderr, never to stdout: stdout carries only the
// "[play]" report lines a player reads.
struct LogOutput {
    // Owned once opened: the destructor closes it. Null means no log file, and lines then go only
    // where toStderr sends them.
    std::FILE* file = nullptr;
    bool toStderr = true;

    ~LogOutput() {
        // The sink must go before the file is closed: it holds this object's address and would
        // otherwise write to a closed FILE on the next log line.
        engine::Log::SetSink({});
        if (file != nullptr) {
            std::fclose(file);
        }
    }
    void Install() {
        // The sink captures `this`, so the object has to stay where it is from Install() until its
        // destructor clears the sink; main keeps it as a local for that whole span.
        engine::Log::SetSink([this](engine::LogLevel level, std::string_view line) {
            const std::string text = fmt::format("[{}] {}\n", engine::Log::LevelName(level), line);
            if (file != nullptr) {
                std::fwrite(text.data(), 1, text.size(), file);
                // Flushed line by line, so the file is complete up to the last message even if the
                // process is killed.
                std::fflush(file);
            }
            if (toStderr) {
                std::fwrite(text.data(), 1, text.size(), stderr);
            }
        });
    }
};

// How long a Ctrl+C waits for the room's leave to be answered before quitting anyway.
constexpr std::chrono::seconds LeaveTimeout{4};

// What the headless backend would have played, one line each, written as it happens.
struct SoundLogFile {
    std::FILE* file = nullptr;
    ~SoundLogFile() {
        if (file != nullptr) {
            std::fclose(file);
        }
    }
};

// Builds backend, engine and first scene, runs frames until something ends them, and turns the
// outcome into the exit code: 2 when the sound log cannot be opened, 1 when the backend cannot be
// created or the screenshot not saved, 130 after Ctrl+C, otherwise the game's own code. Other
// exceptions pass through to main.
int Run(const app::AppOptions& options) {
    // Declared before the engine, which gets only a raw pointer to it: locals are destroyed in
    // reverse order, so the engine is gone before its backend.
    std::unique_ptr<platform::Backend> backend;
    SoundLogFile soundLog;
    try {
        if (options.headless) {
            // Kept under its concrete type until the sound record is set up, and only then moved
            // into the general backend pointer.
            auto headless = std::make_unique<platform::HeadlessBackend>(options.headlessStep);
            // A headless run may play match after match: what it played goes only to the sound log.
            headless->soundRecord().SetKeptEvents(0);
            if (!options.soundLog.empty()) {
                soundLog.file = std::fopen(options.soundLog.c_str(), "w");
                if (soundLog.file == nullptr) {
                    std::fprintf(stderr, "korvadel: cannot write the sound log %s\n",
                                 options.soundLog.c_str());
                    return 2;
                }
                headless->soundRecord().SetObserver(
                    [file = soundLog.file](const platform::SoundEvent& event) {
                        const std::string line = event.ToLine() + "\n";
                        std::fwrite(line.data(), 1, line.size(), file);
                        std::fflush(file);
                    });
            }
            backend = std::move(headless);
        } else {
            backend = platform::CreateSdlBackend("Korvadel");
        }
    } catch (const std::exception& e) {
        // Only a window run gets the hint about --headless, since a headless run that fails here
        // has already followed it.
        std::fprintf(stderr, "korvadel: %s%s\n", e.what(),
                     options.headless ? "" : " (without a display, run with --headless)");
        return 1;
    }
    // The message is passed as an argument, not as the format string, so braces inside it are
    // printed as they are.
    backend->SetErrorHandler([](const std::string& message) { engine::Log::Error("{0}", message); });
    // Nobody sees a headless run's frames: they are laid out every frame and rastered only for the
    // screenshot, which draws the last frame again once the loop has ended.
    backend->SetRasterEnabled(!options.headless);

    engine::EngineConfig config;
    config.backend = backend.get();
    // The same step the headless backend was built with, so both advance by equal amounts per
    // frame.
    config.fixedStep = options.headless ? options.headlessStep : 0.0;
    config.settingsDir = options.settingsDir;
    config.settingsInstanceKeys = Korvadel::SettingsKeys::InstanceKeys();
    config.seed = options.seed;
    config.clearColor = {18, 24, 38, 255};
    engine::Engine engine(config);
    engine::Log::Info("Korvadel {0} ({1}), server {2}", KORVADEL_VERSION,
                      options.headless ? "headless" : "window", options.server.ToString());

    // The argument is evaluated first: RegisterScenes needs the engine made above, registers the
    // scenes and starts the game session, and only then is the scene it names loaded.
    engine::SceneManager::LoadScene(app::RegisterScenes(options));
    // Installed after the backend, whose own handler (a window's quit) it replaces.
    std::signal(SIGINT, OnInterrupt);
    bool leaving = false;
    std::chrono::steady_clock::time_point leaveStarted;
    std::optional<app::ScreenTour> tour;
    if (!options.screenshotDir.empty()) {
        tour.emplace(options.screenshotDir);
    }
    // With --frames 3 the frames 0, 1 and 2 run; without the option only a quit request or an
    // interrupt ends the loop. The limit also holds while a leave is under way.
    for (int frame = 0; !engine.quitRequested() && (!options.frames || frame < *options.frames); ++frame) {
        // `interrupted` stays 1, so `leaving` makes sure the leave is requested once and its start
        // time is not pushed forward on later frames.
        if (interrupted != 0 && !leaving) {
            leaving = true;
            leaveStarted = std::chrono::steady_clock::now();
            engine::Log::Info("Interrupted: leaving the room");
            app::LeaveGame();
        }
        // Frames go on running while the answer is awaited. In the demo there is no session,
        // GameLeftRoom() is true at once, and the loop ends without another frame.
        if (leaving &&
            (app::GameLeftRoom() || std::chrono::steady_clock::now() - leaveStarted > LeaveTimeout)) {
            break;
        }
        engine.RunFrame();
        if (tour) {
            tour->AfterFrame(engine, *backend, app::GameMatchPhase());
        }
    }
    // Comes before the screenshot and the game's exit code, so an interrupted run gives neither.
    // 130 is the shell convention for SIGINT, 128 + 2.
    if (leaving) {
        std::printf("[play] interrupted: %s\n",
                    app::GameLeftRoom() ? "left the room" : "the server did not answer the leave");
        std::fflush(stdout);
        return 130;
    }
    // A run that failed still saves its last frame: it shows what went wrong (a damaged replay's message).
    if (!options.screenshot.empty()) {
        backend->SetRasterEnabled(true);
        engine.Redraw();
        std::string error;
        // A failed save returns 1 whatever the game's own result was, so a script waiting for the
        // picture notices.
        if (!backend->SaveScreenshot(options.screenshot, error)) {
            engine::Log::Error("Screenshot not saved: {0}", error);
            return 1;
        }
        engine::Log::Info("Screenshot saved: {0}", options.screenshot);
    }
    return app::GameExitCode();
}

} // namespace

// Options pass through three stages: CLI11 checks the raw text, the code after the parse converts
// it into AppOptions, and only then are the log opened and Run called. A bad option therefore ends
// the program before any log file is created or emptied.
int main(int argc, char** argv) {
    app::AppOptions options;
    CLI::App cli{"Korvadel: a real-time multiplayer trading game for phones.", "korvadel"};
    cli.set_version_flag("--version", "korvadel " KORVADEL_VERSION);
    cli.add_flag("--headless", options.headless, "No window and no audio device; a fixed-step clock");
    int frames = 0;
    // The option pointer is kept because its count() after the parse tells whether --frames was
    // given; the plain int alone could not show that.
    auto* framesOption =
        cli.add_option("--frames", frames, "Run N frames, then exit")->check(CLI::PositiveNumber);
    cli.add_option("--screenshot", options.screenshot, "Save the last frame as a PNG file");
    std::uint32_t seed = 0;
    auto* seedOption = cli.add_option("--seed", seed, "Seed of the random generator");
    std::string server;
    auto* serverOption =
        cli.add_option("--server", server, "Game server as HOST:PORT (default 127.0.0.1:2567)")
            ->check(CLI::Validator(
                [](std::string& text) {
                    // The parsed address is thrown away here. A validator only answers with an
                    // empty string for "accepted" or the message to show, so the text is parsed
                    // again after the command line is through.
                    app::ServerAddress address;
                    std::string error;
                    return app::ServerAddress::Parse(text, address, error) ? std::string() : error;
                },
                "HOST:PORT"));
    cli.add_option("--settings", options.settingsDir,
                   "Folder of the stored settings (default: XDG config folder)");
    cli.add_flag("--demo", options.demo, "Show the engine demo scene instead of the game");
    cli.add_flag("--autoplay", options.autoplay,
                 "Play without a person, through the same widgets a person uses");
    cli.add_option("--nickname", options.nickname, "Nickname autoplay types when asked (default \"Player\")");
    cli.add_option("--matches", options.matches, "Play N matches in a row, then exit (0: no limit)")
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--survey-url", options.surveyUrl,
                   "The survey page the lobby opens (an http or https address)")
        ->check(CLI::Validator(
            [](std::string& text) {
                return text.starts_with("https://") || text.starts_with("http://")
                           ? std::string()
                           : std::string("the survey address must start with https:// or http://");
            },
            "URL"));
    cli.add_option("--log", options.logFile, "Write the engine log to FILE instead of stderr");
    cli.add_flag("--verbose", options.verbose, "With --log, also write the engine log to stderr");
    cli.add_option("--analytics-endpoint", options.analyticsEndpoint,
                   "Analytics collect URL with its query (measurement id, API secret); empty: off");
    cli.add_option("--analytics-secret-file", options.analyticsSecretFile,
                   "A file whose first line is the analytics API secret, for an endpoint given without one "
                   "(else $KORVADEL_ANALYTICS_API_SECRET is used)");

    std::string screenshotAt;
    cli.add_option("--screenshot-at", screenshotAt,
                   "End the run at PHASE (e.g. DECISION) of turn TURN (default 1), once the turn change is "
                   "over; with --screenshot that frame is saved")
        ->check(CLI::Validator(
            [](std::string& text) {
                const auto colon = text.find(':');
                const std::string phase = text.substr(0, colon);
                const std::string turn = colon == std::string::npos ? "1" : text.substr(colon + 1);
                // The order of the tests matters: std::stoi throws on empty or non-numeric text,
                // so it runs last, on one to three digits. "DECISION:3" passes with turn 3 and
                // "DECISION" with turn 1; "DECISION:", ":2", "DECISION:0" and "DECISION:1000" are
                // refused.
                const bool turnOk = !turn.empty() && turn.size() < 4 &&
                                    turn.find_first_not_of("0123456789") == std::string::npos &&
                                    std::stoi(turn) > 0;
                return !phase.empty() && turnOk ? std::string() : std::string("expected PHASE or PHASE:TURN");
            },
            "PHASE[:TURN]"));
    cli.add_option("--screenshot-dir", options.screenshotDir,
                   "Save a PNG of every distinct screen met (scene, top popup, match phase) into DIR");
    cli.add_option("--sound-log", options.soundLog,
                   "With --headless, write every sound played, stopped or changed to FILE, one line each")
        ->needs("--headless");

    auto* recordOption =
        cli.add_option("--record", options.recordFile,
                       "Record every frame received and sent to FILE (korvadel-roomdump's format)");
    // Exclusions given by name are looked up immediately, so the options named here must already
    // be added above. CLI11 applies an exclusion in both directions, so one side is enough.
    cli.add_option(
           "--replay", options.replayFile,
           "Play a recorded session as its player saw it, sending nothing (pause: Space, speed: 1 2 4 8, "
           "next turn: Right)")
        ->excludes(recordOption)
        ->excludes("--autoplay")
        ->excludes("--matches")
        ->excludes("--server")
        ->excludes("--demo");
    cli.add_flag("--watch", options.watch,
                 "Watch the first running match the game server lists, sending nothing (the replay's keys; "
                 "Right: skip to now); with --matches 1, exit once it has ended")
        ->excludes("--replay")
        ->excludes("--autoplay")
        ->excludes(recordOption)
        ->excludes("--demo");
    cli.add_option("--friends", options.friends,
                   "Play with friends: \"new\" creates a private match and prints its code, a code joins "
                   "that match")
        ->excludes("--replay")
        ->excludes("--demo")
        ->check(
            [](const std::string& value) -> std::string {
                if (value == Korvadel::FriendsCode::CreateRequest ||
                    Korvadel::FriendsCode::Normalise(value)) {
                    return {};
                }
                return "not \"new\" nor a code of 6 letters or digits: " + value;
            },
            "new|CODE");

    CLI11_PARSE(cli, argc, argv);
    // "new" is kept as it is; a code is replaced by its normalised form, so the rest of the
    // program sees one spelling. The dereference relies on the option's check having refused
    // whatever Normalise cannot read.
    if (!options.friends.empty() && options.friends != Korvadel::FriendsCode::CreateRequest) {
        options.friends = *Korvadel::FriendsCode::Normalise(options.friends); // checked above
    }
    // Splits the text as the validator did, so std::stoi cannot throw here: "DECISION:3" gives
    // phase "DECISION" and turn 3.
    if (!screenshotAt.empty()) {
        const auto colon = screenshotAt.find(':');
        options.stopAtPhase = screenshotAt.substr(0, colon);
        options.stopAtTurn = colon == std::string::npos ? 1 : std::stoi(screenshotAt.substr(colon + 1));
    }
    // Left unset when the option is absent, which means more than "no limit": RegisterScenes also
    // paces the game only when no frame count is set.
    if (framesOption->count() > 0) {
        options.frames = frames;
    }
    if (seedOption->count() > 0) {
        options.seed = seed;
    }
    if (serverOption->count() > 0) {
        std::string error;
        app::ServerAddress::Parse(server, options.server, error); // checked above
        // Records that the address was typed, which the address itself cannot show when it equals
        // the default.
        options.serverGiven = true;
    }
    if (std::string error; !analytics::EndpointSecret::Apply(
            options.analyticsEndpoint, options.analyticsSecretFile,
            std::getenv(analytics::EndpointSecret::EnvironmentVariable), error)) {
        std::fprintf(stderr, "korvadel: %s\n", error.c_str());
        return 2;
    }
    // Lives in main rather than in Run, so log lines written while the engine, the backend and the
    // session shut down still reach their output.
    LogOutput logOutput;
    if (!options.logFile.empty()) {
        logOutput.file = std::fopen(options.logFile.c_str(), "w");
        if (logOutput.file == nullptr) {
            std::fprintf(stderr, "korvadel: cannot write the log file %s\n", options.logFile.c_str());
            return 2;
        }
        logOutput.toStderr = options.verbose;
    }
    logOutput.Install();
    // The result when Run throws, since the assignment below is then never reached.
    int code = 1;
    try {
        code = Run(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korvadel: %s\n", e.what());
    }
    // Reached after a normal return and after a caught exception alike; in both cases Run's
    // locals, the engine among them, are already destroyed, as EndGame requires.
    app::EndGame();
    return code;
}
