// AudioSource: what reaches the backend for Play, overlapping one-shots, Stop, per-source and global
// mute, missing sounds and inactive sources.
#include "engine/AudioSource.h"

#include "RecordingBackend.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using engine::AudioSource;
using engine::Engine;
using engine::GameObject;

namespace {

namespace fs = std::filesystem;

// Checks audio through what a RecordingBackend notes down rather than through sound. Each test
// gets a temporary assets folder with two tiny sound files, an Engine wired to the backend and one
// AudioSource on a "Player" object. The tests drive sources and then compare the recorded plays,
// volumes, loaded sounds and stopped channels. Channel ids are expected to count up from 1 in the
// order of the plays, which is how literal ids in the expectations map back to calls.
struct AudioFixture : ::testing::Test {
    // The test's name is part of the folder name, so tests with different names do not share or
    // delete each other's files.
    fs::path assets = fs::temp_directory_path() /
                      ("korvadel-audio-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                       "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The engine gets only a pointer to this, so it is declared first and outlives the engine.
    RecordingBackend backend;
    std::unique_ptr<Engine> engine;
    AudioSource* source = nullptr;

    void SetUp() override {
        fs::create_directories(assets / "Sounds");
        // Clips are named without an extension. One file is .ogg and the other .wav, so the lookup
        // has to find both kinds.
        std::ofstream(assets / "Sounds" / "music.ogg") << "OggS";
        std::ofstream(assets / "Sounds" / "click.wav") << "RIFF";
        engine::EngineConfig config;
        config.backend = &backend;
        config.fixedStep = 1.0 / 60.0;
        config.assetsRoot = assets.string();
        engine = std::make_unique<Engine>(config);
        // Create is given no engine, so the engine has to exist before this line.
        source = GameObject::Create("Player")->AddComponent<AudioSource>();
    }
    void TearDown() override {
        // The engine goes before the folder it was pointed at is removed.
        engine.reset();
        fs::remove_all(assets);
    }
};

TEST_F(AudioFixture, PlayLoopsOneSoundWhileOneShotsOverlapAndStopEndsThemAll) {
    source->clip = "Sounds/music";
    source->loop = true;
    source->SetVolume(0.8f);
    source->Play();
    source->PlayOneShot("Sounds/click");
    source->PlayOneShot("Sounds/click", 0.5f);
    // Fatal on a mismatch, because the lines below index into plays.
    ASSERT_EQ(backend.plays.size(), 3u);
    EXPECT_TRUE(backend.plays[0].loop);
    EXPECT_FLOAT_EQ(backend.plays[0].volume, 0.8f);
    EXPECT_FALSE(backend.plays[1].loop);
    // The one-shot's scale multiplies the source's volume: 0.8 x 0.5 = 0.4.
    EXPECT_FLOAT_EQ(backend.plays[2].volume, 0.4f);
    EXPECT_EQ(backend.plays[1].sound, backend.plays[2].sound); // loaded once
    EXPECT_EQ(backend.loadedSounds.size(), 2u);
    EXPECT_TRUE(backend.loadedSounds[0].ends_with("Sounds/music.ogg"));

    source->Play(); // restarts the music, the one-shots go on
    EXPECT_EQ(backend.stopped, std::vector<platform::ChannelId>{1});
    source->Stop();
    // The second Play stopped channel 1 and took 4. Stop then ends the current music, 4, before
    // the one-shots 2 and 3.
    EXPECT_EQ(backend.stopped, (std::vector<platform::ChannelId>{1, 4, 2, 3}));
    // -1 means that the source has no channel.
    EXPECT_EQ(source->channel(), -1);
}

TEST_F(AudioFixture, MuteSilencesWhatPlaysAndSkipsNewOneShots) {
    // A second source on the same object, so that muting one can be told apart from muting the
    // other.
    AudioSource* effects = source->gameObject()->AddComponent<AudioSource>();
    source->clip = "Sounds/music";
    source->loop = true;
    source->Play();
    effects->PlayOneShot("Sounds/click");
    const platform::ChannelId music = source->channel();

    source->SetMute(true);
    EXPECT_FLOAT_EQ(backend.volumes[music], 0.0f); // still playing, silently
    source->SetMute(false);
    EXPECT_FLOAT_EQ(backend.volumes[music], 1.0f);

    AudioSource::SetGlobalMute(true);
    EXPECT_TRUE(AudioSource::globalMute());
    EXPECT_FLOAT_EQ(backend.volumes[music], 0.0f);
    // The one-shot was the second play, hence channel 2.
    EXPECT_FLOAT_EQ(backend.volumes[2], 0.0f); // the one-shot too
    effects->PlayOneShot("Sounds/click");
    EXPECT_EQ(backend.plays.size(), 2u); // not played while muted
    AudioSource::SetGlobalMute(false);
    EXPECT_FLOAT_EQ(backend.volumes[music], 1.0f);

    // With the global mute off again, the source's own mute must be enough to skip a one-shot, so
    // the count stays at 2.
    effects->SetMute(true);
    effects->PlayOneShot("Sounds/click");
    EXPECT_EQ(backend.plays.size(), 2u);
}

TEST_F(AudioFixture, MissingSoundsAreLoggedOnceAndInactiveSourcesRefuse) {
    engine::LogCapture log;
    source->PlayOneShot("Sounds/missing");
    source->PlayOneShot("Sounds/missing");
    source->PlayOneShot("../outside");
    EXPECT_TRUE(backend.plays.empty());
    // Three refused calls give two errors: the repeated name is reported once, the path that
    // leaves the assets folder separately.
    ASSERT_EQ(log.Errors().size(), 2u);
    EXPECT_NE(log.Errors()[0].find("no sound \"Sounds/missing\""), std::string::npos);

    source->clip = "Sounds/music";
    source->loop = true;
    source->Play();
    source->gameObject()->SetActive(false); // stops what it plays
    EXPECT_EQ(backend.stopped, std::vector<platform::ChannelId>{1});
    source->PlayOneShot("Sounds/click");
    // Still only the music from before the deactivation; the refused one-shot never reached the
    // backend.
    EXPECT_EQ(backend.plays.size(), 1u);
    EXPECT_TRUE(log.Contains("cannot play \"Sounds/click\" while inactive"));
}

} // namespace
