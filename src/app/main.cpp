// Korvadel's entry point: parse the command line, pick a backend, register the scenes, run the frames.
#include "app/AppOptions.h"
#include "app/RegisterScenes.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "platform/Backend.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <memory>

namespace {

int Run(const app::AppOptions& options) {
    std::unique_ptr<platform::Backend> backend;
    try {
        backend = options.headless ? platform::CreateHeadlessBackend(options.headlessStep)
                                   : platform::CreateSdlBackend("Korvadel");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korvadel: %s%s\n", e.what(),
                     options.headless ? "" : " (without a display, run with --headless)");
        return 1;
    }
    backend->SetErrorHandler([](const std::string& message) { engine::Log::Error("{0}", message); });

    engine::EngineConfig config;
    config.backend = backend.get();
    config.fixedStep = options.headless ? options.headlessStep : 0.0;
    config.settingsDir = options.settingsDir;
    config.seed = options.seed;
    config.clearColor = {18, 24, 38, 255};
    engine::Engine engine(config);
    engine::Log::Info("Korvadel {0} ({1}), server {2}", KORVADEL_VERSION,
                      options.headless ? "headless" : "window", options.server.ToString());

    engine::SceneManager::LoadScene(app::RegisterScenes(options));
    for (int frame = 0; !engine.quitRequested() && (!options.frames || frame < *options.frames); ++frame) {
        engine.RunFrame();
    }
    if (const int code = app::GameExitCode(); code != 0) {
        return code;
    }

    if (!options.screenshot.empty()) {
        std::string error;
        if (!backend->SaveScreenshot(options.screenshot, error)) {
            engine::Log::Error("Screenshot not saved: {0}", error);
            return 1;
        }
        engine::Log::Info("Screenshot saved: {0}", options.screenshot);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    app::AppOptions options;
    CLI::App cli{"Korvadel: a real-time multiplayer trading game for phones.", "korvadel"};
    cli.set_version_flag("--version", "korvadel " KORVADEL_VERSION);
    cli.add_flag("--headless", options.headless, "No window and no audio device; a fixed-step clock");
    int frames = 0;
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

    std::string screenshotAt;
    cli.add_option("--screenshot-at", screenshotAt,
                   "End the run at PHASE (e.g. DECISION) of turn TURN (default 1), once the turn change is "
                   "over; with --screenshot that frame is saved")
        ->check(CLI::Validator(
            [](std::string& text) {
                const auto colon = text.find(':');
                const std::string phase = text.substr(0, colon);
                const std::string turn = colon == std::string::npos ? "1" : text.substr(colon + 1);
                const bool turnOk = !turn.empty() && turn.size() < 4 &&
                                    turn.find_first_not_of("0123456789") == std::string::npos &&
                                    std::stoi(turn) > 0;
                return !phase.empty() && turnOk ? std::string() : std::string("expected PHASE or PHASE:TURN");
            },
            "PHASE[:TURN]"));

    CLI11_PARSE(cli, argc, argv);
    if (!screenshotAt.empty()) {
        const auto colon = screenshotAt.find(':');
        options.stopAtPhase = screenshotAt.substr(0, colon);
        options.stopAtTurn = colon == std::string::npos ? 1 : std::stoi(screenshotAt.substr(colon + 1));
    }
    if (framesOption->count() > 0) {
        options.frames = frames;
    }
    if (seedOption->count() > 0) {
        options.seed = seed;
    }
    if (serverOption->count() > 0) {
        std::string error;
        app::ServerAddress::Parse(server, options.server, error); // checked above
        options.serverGiven = true;
    }
    int code = 1;
    try {
        code = Run(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korvadel: %s\n", e.what());
    }
    app::EndGame();
    return code;
}
