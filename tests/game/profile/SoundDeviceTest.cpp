// Sound heard: the window backend on SDL's dummy video driver and its disk audio driver, which writes
// the mixed samples to a file in real time. Playing a key through the game's sound player puts sound
// into that file; muting the channel takes it out again.
#include "game/profile/SoundPlayer.h"

#include "engine/Engine.h"
#include "engine/StoredSettings.h"
#include "game/profile/SettingsKeys.h"
#include "game/profile/SoundReference.h"
#include "game/scenes/GameAssets.h"
#include "game/scenes/SoundSettings.h"
#include "platform/SdlBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <vector>

namespace Korvadel::Testing {
namespace {

namespace fs = std::filesystem;

class SoundDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        dir = fs::temp_directory_path() / ("korvadel-sound-device-" + std::to_string(random()));
        fs::create_directories(dir);
        samples = dir / "device.raw";
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", samples.c_str(), 1);
        backend = std::make_unique<platform::SdlBackend>("Korvadel sound test");
        engine::EngineConfig config;
        config.backend = backend.get();
        config.settingsDir = (dir / "settings").string();
        engine = std::make_unique<engine::Engine>(config);
    }
    void TearDown() override {
        engine.reset();
        backend.reset();
        unsetenv("SDL_DISKAUDIOFILE");
        unsetenv("SDL_AUDIODRIVER");
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // Runs frames for `seconds` of real time: the disk driver writes at the device's pace.
    void RunFor(double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            engine->RunFrame();
        }
    }
    std::uintmax_t Written() const { return fs::exists(samples) ? fs::file_size(samples) : 0; }
    // The loudest 16-bit sample written from byte `from` on (the mixer's format: signed 16-bit, stereo).
    int PeakFrom(std::uintmax_t from) const {
        std::ifstream in(samples, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(from & ~std::uintmax_t{3}));
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        int peak = 0;
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
            std::int16_t sample = 0;
            std::memcpy(&sample, &bytes[i], sizeof sample);
            peak = std::max(peak, std::abs(static_cast<int>(sample)));
        }
        return peak;
    }
    // The fewest bytes a second the device writes: 16-bit stereo at no less than 22.05 kHz.
    static constexpr std::uintmax_t BytesPerSecondAtLeast = std::uintmax_t{22050} * 2 * 2;

    fs::path dir;
    fs::path samples;
    std::unique_ptr<platform::SdlBackend> backend;
    std::unique_ptr<engine::Engine> engine;
    GameAssets assets;
};

TEST_F(SoundDeviceTest, AKeyPlayedIsHeardOnTheDeviceAndMutingEachChannelSilencesIt) {
    if (backend->AudioIsSilent()) {
        GTEST_SKIP() << "SDL's disk audio driver did not open, so there is no device to listen to";
    }
    // The music starts muted, so the first check hears the effects alone.
    engine::StoredSettings::SetInt(SettingsKeys::MusicMute, 1);
    BuildSoundPlayer(assets);
    RunFor(0.3);
    EXPECT_EQ(PeakFrom(0), 0) << "nothing plays yet: the music is muted";

    std::uintmax_t from = Written();
    assets.soundReference.PlaySound("block");
    RunFor(0.7);
    EXPECT_GT(Written(), from + BytesPerSecondAtLeast / 2) << "the device kept writing";
    EXPECT_GT(PeakFrom(from), 3000) << "the effect reached the device";

    assets.soundReference.SetMuteSoundEffects(true);
    RunFor(0.2); // what was mixed before the mute drains
    from = Written();
    assets.soundReference.PlaySound("block");
    assets.soundReference.PlaySound("gameplay_result");
    RunFor(0.7);
    EXPECT_EQ(PeakFrom(from), 0) << "muted effects are silent";

    assets.soundReference.SetMuteMusic(false);
    RunFor(0.2);
    from = Written();
    RunFor(0.8);
    EXPECT_GT(PeakFrom(from), 1000) << "the music reached the device";

    assets.soundReference.SetMuteMusic(true);
    RunFor(0.2);
    from = Written();
    RunFor(0.5);
    EXPECT_EQ(PeakFrom(from), 0) << "muted music is silent";
}

} // namespace
} // namespace Korvadel::Testing
