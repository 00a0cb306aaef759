// Services: random ranges, resources by path, the quit request, the log and its placeholders.
#include "engine/Random.h"

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/LogCapture.h"
#include "engine/Resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;

// Exercises the engine's small services through their static calls. The first three tests build an
// Engine before they use a service, because the seed, the assets root and the pending input come
// to the service through it. Errors are counted by a LogCapture, which sees the messages written
// while it is in scope. The log test therefore closes the block that holds its capture before it
// looks at stdout, where the default output with its level prefix is expected.
TEST(Random, IntegerRangesExcludeTheTopFloatRangesIncludeItAndSeedsRepeat) {
    engine::EngineConfig config;
    config.seed = 1234;
    engine::Engine engine(config);
    bool sawLow = false, sawHigh = false;
    // With three possible values, 2000 draws leave practically no chance of missing 0 or 2, so
    // both ends can be required below.
    for (int i = 0; i < 2000; ++i) {
        const int v = engine::Random::Range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        sawLow = sawLow || v == 0;
        sawHigh = sawHigh || v == 2;
        const float f = engine::Random::Range(1.0f, 2.0f);
        ASSERT_GE(f, 1.0f);
        ASSERT_LE(f, 2.0f);
    }
    EXPECT_TRUE(sawLow && sawHigh);
    // No integer satisfies 5 <= v < 5; an empty range gives back its lower bound.
    EXPECT_EQ(engine::Random::Range(5, 5), 5);
    EXPECT_EQ(engine::Random::Range(2.0f, 2.0f), 2.0f);

    // The same state must give the same next number. The wide range matters: two unrelated draws
    // would agree only about once in a million.
    engine::Random::InitState(99);
    const int first = engine::Random::Range(0, 1000000);
    engine::Random::InitState(99);
    EXPECT_EQ(engine::Random::Range(0, 1000000), first);
}

TEST(Resources, FindsFilesUnderTheRootRefusesEscapesAndReportsAMissingSpriteOnce) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path root = fs::temp_directory_path() / ("korvadel-assets-test-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "Items");
    std::ofstream(root / "Items" / "apple.svg") << "<svg xmlns='http://www.w3.org/2000/svg'/>";
    std::ofstream(root / "rules.txt") << "line one\n";
    engine::EngineConfig config;
    config.assetsRoot = root.string();
    engine::Engine engine(config);
    engine::LogCapture log;

    const engine::Sprite apple = engine::Resources::LoadSprite("Items/apple");
    EXPECT_EQ(apple.path, "Items/apple") << "found as .svg when there is no .png";
    EXPECT_EQ(*engine::Resources::LoadTextFile("rules.txt"), "line one\n");
    EXPECT_TRUE(log.Errors().empty());

    EXPECT_TRUE(engine::Resources::LoadSprite("Items/pear").empty());
    EXPECT_TRUE(engine::Resources::LoadSprite("Items/pear").empty());
    EXPECT_EQ(log.Errors().size(), 1u) << "one error per missing path";

    for (const char* hostile :
         {"../etc/passwd", "Items/../../secret", "/etc/passwd", "Items//apple", "Items\\apple"}) {
        // Cleared for each path, so the two errors expected below belong to the three calls for
        // this path alone. The last two paths are refused even though apple.svg exists under
        // Items.
        log.Clear();
        EXPECT_TRUE(engine::Resources::LoadSprite(hostile).empty()) << hostile;
        EXPECT_FALSE(engine::Resources::LoadTextFile(hostile).has_value()) << hostile;
        EXPECT_EQ(engine::Resources::FindFile(hostile, {"", ".png"}), "") << hostile;
        EXPECT_EQ(log.Errors().size(), 2u) << hostile;
    }
    fs::remove_all(root);
}

TEST(Engine, QuitEventSetsTheQuitRequest) {
    engine::Engine engine;
    platform::InputEvent quit;
    quit.kind = platform::InputEvent::Kind::Quit;
    engine::Input::Inject(quit);
    // Injecting only queues the event; the request appears once a frame has handled the input.
    EXPECT_FALSE(engine.quitRequested());
    engine.RunFrame();
    EXPECT_TRUE(engine.quitRequested());
}

TEST(Log, NumberedPlaceholdersAndTheDefaultStdoutPrefix) {
    {
        engine::LogCapture log;
        engine::Log::Info("Item change: {0}, {1}", "apple", 2);
        engine::Log::Error("State Not Registered: \"{0}\"", "Nowhere");
        // {5} has no matching argument. The text is formatted at run time, so the failure becomes
        // a line at Error level although Info was asked for.
        engine::Log::Write(engine::LogLevel::Info, "{0} and {5}", fmt::make_format_args("only one"));
        const auto lines = log.Lines();
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0].text, "Item change: apple, 2");
        EXPECT_EQ(lines[1].level, engine::LogLevel::Error);
        EXPECT_EQ(lines[1].text, "State Not Registered: \"Nowhere\"");
        EXPECT_EQ(lines[2].level, engine::LogLevel::Error) << "a bad run-time format is reported, not thrown";
    }
    ::testing::internal::CaptureStdout();
    engine::Log::Info("SetState {0}", "Waiting");
    engine::Log::Error("boom");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[info] SetState Waiting\n[error] boom\n");
}
