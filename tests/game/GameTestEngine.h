// GameTestEngine: an engine without a backend (or on one the test gives), a fixed step of 0.1 s and
// stored settings in a fresh temporary folder, for tests of the game's components; exceptions of state
// listeners go to the log as errors, as in the game session.
#pragma once

#include "engine/Engine.h"
#include "engine/LogCapture.h"
#include "game/protocol/ListenerErrorLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <string_view>

namespace Korvadel::Testing {

class GameTestEngine : public ::testing::Test {
protected:
    static constexpr double Step = 0.1; // seconds per frame

    // `backend` (not owned) must outlive the engine; null: none.
    explicit GameTestEngine(platform::Backend* backend = nullptr) : settingsDir(MakeSettingsDir()) {
        StartEngine(backend);
        Scripts::Networking::ListenerErrorLog::Install();
    }

    // Ends the engine there is and starts a new one on the same stored settings (a restart of the game).
    void StartEngine(platform::Backend* backend = nullptr) {
        engine.reset();
        engine::EngineConfig config;
        config.backend = backend;
        config.fixedStep = Step;
        config.settingsDir = settingsDir.string();
        config.seed = 1;
        engine = std::make_unique<engine::Engine>(config);
    }
    // The engine goes first: its objects' last hooks still reach what the test fixture holds (channels,
    // the room reference), which the fixture destroys after this.
    void TearDown() override { engine.reset(); }
    ~GameTestEngine() override {
        engine.reset();
        Scripts::Networking::ListenerErrorLog::Uninstall();
        std::error_code ignored;
        std::filesystem::remove_all(settingsDir, ignored);
    }

    // Runs frames until `seconds` of frame time have passed.
    void RunSeconds(double seconds) { engine->RunFrames(static_cast<int>(seconds / Step + 0.5)); }

    // How many error lines contain `fragment`, and every error line (for failure messages).
    int ErrorCount(std::string_view fragment) const {
        int n = 0;
        for (const std::string& line : log.Errors()) {
            n += line.find(fragment) != std::string::npos ? 1 : 0;
        }
        return n;
    }
    std::string ErrorText() const {
        std::string text;
        for (const std::string& line : log.Errors()) {
            text += line + "\n";
        }
        return text;
    }

    std::filesystem::path settingsDir;
    engine::LogCapture log;
    std::unique_ptr<engine::Engine> engine;

private:
    static std::filesystem::path MakeSettingsDir() {
        std::random_device random;
        auto dir =
            std::filesystem::temp_directory_path() / ("korvadel-game-test-" + std::to_string(random()));
        std::filesystem::create_directories(dir);
        return dir;
    }
};

} // namespace Korvadel::Testing
