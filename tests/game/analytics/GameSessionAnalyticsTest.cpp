// The game session's analytics: off without an endpoint (one plain line, no start-up, no error), and
// with one the queue lies beside the stored settings of the engine when the session names no folder,
// and a second client on a folder in use keeps a queue and a client id of its own.
#include "game/scenes/GameSession.h"

#include "../GameTestEngine.h"
#include "engine/GameObject.h"
#include "engine/SettingsFile.h"
#include "engine/StoredSettings.h"
#include "game/analytics/AnalyticsInitializer.h"
#include "game/profile/SettingsKeys.h"

#include <algorithm>
#include <thread>

namespace Korvadel::Testing {
namespace {

using namespace std::chrono_literals;

class GameSessionAnalyticsTest : public GameTestEngine {
protected:
    // Runs frames until the analytics start-up has completed.
    bool WaitForStartUp() {
        auto* initializer = engine::FindObjectOfType<Networking::AnalyticsInitializer>();
        for (int i = 0; i < 1000 && initializer != nullptr && !initializer->analyticsInitialized; ++i) {
            engine->RunFrame();
            std::this_thread::sleep_for(2ms);
        }
        return initializer != nullptr && initializer->analyticsInitialized;
    }

    static GameSessionOptions Options(const std::string& endpoint) {
        GameSessionOptions options;
        options.server = "127.0.0.1:9"; // nothing listens there
        options.analyticsEndpoint = endpoint;
        return options;
    }
};

TEST_F(GameSessionAnalyticsTest, WithoutAnEndpointAnalyticsAreOffWithOnePlainLine) {
    GameSession session(Options(""));
    session.Start();
    engine->RunFrames(5);
    const std::vector<std::string> infos = log.Infos();
    EXPECT_EQ(std::count(infos.begin(), infos.end(), "Analytics are off (no --analytics-endpoint)"), 1);
    for (const std::string& error : log.Errors()) {
        EXPECT_EQ(error.find("analytics"), std::string::npos) << error;
    }
    EXPECT_EQ(engine::FindObjectOfType<Networking::AnalyticsInitializer>(), nullptr);
}

TEST_F(GameSessionAnalyticsTest, TheQueueLiesBesideTheEnginesStoredSettings) {
    GameSession session(Options("http://127.0.0.1:9/mp/collect?measurement_id=local&api_secret=local"));
    session.Start();
    auto* initializer = engine::FindObjectOfType<Networking::AnalyticsInitializer>();
    ASSERT_NE(initializer, nullptr);
    for (int i = 0; i < 1000 && !initializer->analyticsInitialized; ++i) {
        engine->RunFrame();
        std::this_thread::sleep_for(2ms);
    }
    ASSERT_TRUE(initializer->analyticsInitialized);
    EXPECT_TRUE(std::filesystem::exists(settingsDir / "analytics-queue.db"));
}

TEST_F(GameSessionAnalyticsTest, ASecondClientOnAFolderInUseHasItsOwnAnalyticsIdAndQueue) {
    engine.reset();
    engine::SettingsFile owner(settingsDir.string(),
                               SettingsKeys::InstanceKeys()); // the running first client
    owner.SetString(SettingsKeys::AnalyticsClientId, "owner-id");
    owner.SetString(SettingsKeys::PlayerNickName, "Ana");
    engine::EngineConfig config;
    config.fixedStep = Step;
    config.settingsDir = settingsDir.string();
    config.settingsInstanceKeys = SettingsKeys::InstanceKeys();
    engine = std::make_unique<engine::Engine>(config);

    GameSession session(Options("http://127.0.0.1:9/mp/collect?measurement_id=local&api_secret=local"));
    session.Start();
    ASSERT_TRUE(WaitForStartUp());
    EXPECT_EQ(engine::StoredSettings::GetString(SettingsKeys::PlayerNickName), "Ana") << "the same player";
    const std::string id = engine::StoredSettings::GetString(SettingsKeys::AnalyticsClientId);
    EXPECT_FALSE(id.empty());
    EXPECT_NE(id, "owner-id");
    EXPECT_TRUE(std::filesystem::exists(settingsDir / "instance-2" / "analytics-queue.db"));
    EXPECT_FALSE(std::filesystem::exists(settingsDir / "analytics-queue.db"));
}

} // namespace
} // namespace Korvadel::Testing
