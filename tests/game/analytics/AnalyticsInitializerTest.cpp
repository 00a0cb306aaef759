// AnalyticsInitializer with the real analytics client and the reference collector on a loopback port:
// available dependencies start analytics in order with one start-up event; missing ones log one error.
#include "game/analytics/AnalyticsInitializer.h"

#include "../GameTestEngine.h"
#include "CollectorProcess.h"
#include "analytics/AnalyticsClient.h"
#include "engine/GameObject.h"

#include <fstream>
#include <thread>

namespace Korvadel::Networking {
namespace {

using namespace std::chrono_literals;

class AnalyticsInitializerTest : public Testing::GameTestEngine {
protected:
    analytics::AnalyticsSettings Settings(const std::string& endpoint, const std::string& database) {
        analytics::AnalyticsSettings settings;
        settings.endpoint = endpoint;
        settings.databasePath = database;
        settings.clientId = "install-1";
        settings.collectionEnabled = false; // the initializer switches it on
        settings.retryBaseDelay = 20ms;
        return settings;
    }

    AnalyticsInitializer* AddInitializer(analytics::AnalyticsClient& client) {
        engine::GameObject* object = engine::GameObject::Create("AnalyticsInitializer");
        object->SetActive(false);
        auto* initializer = object->AddComponent<AnalyticsInitializer>();
        initializer->client = &client;
        object->SetActive(true);
        return initializer;
    }

    // Frames until `done` holds (a hang guard, not a timing).
    template <class Predicate>
    bool RunUntil(Predicate done) {
        for (int i = 0; i < 3000 && !done(); ++i) {
            engine->RunFrame();
            std::this_thread::sleep_for(2ms);
        }
        return done();
    }
};

TEST_F(AnalyticsInitializerTest, AvailableDependenciesStartAnalyticsInOrderWithOneStartUpEvent) {
    analyticstest::CollectorProcess collector;
    analytics::AnalyticsClient client(Settings(collector.Endpoint(), (settingsDir / "queue.db").string()));
    client.LogEvent("before_start_up"); // collection is still off: dropped
    AnalyticsInitializer* initializer = AddInitializer(client);
    EXPECT_EQ(initializer->dependencyStatus(), analytics::DependencyStatus::UnavailableOther);
    ASSERT_TRUE(RunUntil([&] { return initializer->analyticsInitialized; }));
    EXPECT_EQ(initializer->dependencyStatus(), analytics::DependencyStatus::Available);
    EXPECT_EQ(log.Infos(), (std::vector<std::string>{"Enabling data collection.", "Set user properties."}));
    EXPECT_TRUE(log.Errors().empty());

    ASSERT_TRUE(RunUntil([&] { return client.Stats().delivered == 1; }));
    engine->RunFrames(5);
    const auto events = collector.Events();
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(events[0]["name"], "unlock_achievement");
    EXPECT_EQ(events[0]["params"]["achievement_id"], "OpenAppFirstTime");
    EXPECT_EQ(events[0]["params"].size(), 2U) << "the achievement and the event's id";
    EXPECT_EQ(events[0]["user_id"], "uber_user_510");
    EXPECT_EQ(events[0]["user_properties"].dump(), R"({"sign_up_method":{"value":"Google"}})");
    EXPECT_EQ(events[0]["client_id"], "install-1");
}

TEST_F(AnalyticsInitializerTest, MissingDependenciesLogOneErrorNamingTheStatusAndNothingElse) {
    analyticstest::CollectorProcess collector;
    std::ofstream(settingsDir / "file") << "a file where the queue's folder should be";
    analytics::AnalyticsClient client(
        Settings(collector.Endpoint(), (settingsDir / "file" / "queue.db").string()));
    AnalyticsInitializer* initializer = AddInitializer(client);
    ASSERT_TRUE(RunUntil(
        [&] { return initializer->dependencyStatus() != analytics::DependencyStatus::UnavailableOther; }));
    EXPECT_EQ(initializer->dependencyStatus(), analytics::DependencyStatus::UnavailableStorage);
    EXPECT_FALSE(initializer->analyticsInitialized);
    const auto errors = log.Errors();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back(), "Could not resolve all analytics dependencies: UnavailableStorage");
    EXPECT_TRUE(log.Infos().empty()) << "no start-up step ran";
    client.LogEvent("match_started"); // the match events still call the client, which drops them
    engine->RunFrames(10);
    client.Shutdown();
    EXPECT_TRUE(collector.Requests().empty());
}

TEST_F(AnalyticsInitializerTest, AnInitializerGoneBeforeTheCheckEndsIsLeftAlone) {
    analytics::AnalyticsClient client(Settings("", (settingsDir / "queue.db").string()));
    AnalyticsInitializer* initializer = AddInitializer(client);
    engine->RunFrame(); // Start: the check begins
    engine::Destroy(initializer->gameObject());
    engine->RunFrame();
    for (int i = 0; i < 20; ++i) {
        client.Poll(); // the continuation finds no initializer
        std::this_thread::sleep_for(5ms);
    }
    // The check may have ended within the first frame (one error line, while the initializer lived);
    // what must not happen is a continuation reaching a destroyed component (the sanitizer build).
    EXPECT_LE(log.Errors().size(), 1U);
}

} // namespace
} // namespace Korvadel::Networking
