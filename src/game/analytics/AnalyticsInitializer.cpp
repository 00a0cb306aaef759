// AnalyticsInitializer: the start-up steps, in their order.
#include "game/analytics/AnalyticsInitializer.h"

#include "analytics/AnalyticsClient.h"
#include "analytics/AnalyticsNames.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "game/analytics/AnalyticsController.h"

namespace Korvadel::Networking {

// Runs the analytics start-up as a chain: Start asks the client to check its dependencies, Update
// keeps polling the client so that the answer can arrive, and the answer either leads to the
// set-up or is logged as an error. A null client skips the check and takes the error path
// directly, so the set-up is reached only with a client present.
void AnalyticsInitializer::Start() {
    if (client == nullptr) {
        OnDependenciesChecked(analytics::DependencyStatus::UnavailableOther);
        return;
    }
    // The client keeps the continuation; this component may be gone when it runs.
    engine::Ref<AnalyticsInitializer> self(this);
    client->CheckAndFixDependenciesAsync([self](analytics::DependencyStatus status) {
        if (AnalyticsInitializer* initializer = self.Get()) {
            initializer->OnDependenciesChecked(status);
        }
    });
}

void AnalyticsInitializer::Update(float /*dt*/) {
    if (client != nullptr) {
        client->Poll();
    }
}

void AnalyticsInitializer::OnDependenciesChecked(analytics::DependencyStatus status) {
    // Stored before the branch, so dependencyStatus() also tells why the set-up did not run.
    _dependencyStatus = status;
    if (status == analytics::DependencyStatus::Available) {
        InitializeAnalytics();
    } else {
        engine::Log::Error("Could not resolve all analytics dependencies: {0}",
                           analytics::DependencyStatusName(status));
    }
}

void AnalyticsInitializer::InitializeAnalytics() {
    const bool enabled = AnalyticsController::CollectionEnabled();
    if (enabled) {
        engine::Log::Info("Enabling data collection.");
    } else {
        engine::Log::Info("Data collection stays off: the player stopped it.");
    }
    // The stored choice reaches the client before the identity and the first event do, so neither
    // is handed over ahead of it.
    client->SetAnalyticsCollectionEnabled(enabled);
    engine::Log::Info("Set user properties.");
    client->SetUserProperty(analytics::names::UserPropertySignUpMethod, "Google");
    // Every installation reports this same user id.
    client->SetUserId("uber_user_510");
    analyticsInitialized = true;
    client->LogEvent(
        analytics::names::EventUnlockAchievement,
        {{std::string(analytics::names::ParameterAchievementId), std::string("OpenAppFirstTime")}});
}

} // namespace Korvadel::Networking
