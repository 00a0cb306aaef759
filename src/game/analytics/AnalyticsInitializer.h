// AnalyticsInitializer: checks the analytics client's dependencies when it starts, then switches
// collection on, sets the user's identity and logs the start-up event.
#pragma once

#include "analytics/DependencyStatus.h"
#include "engine/Component.h"

namespace analytics {
class AnalyticsClient;
}

namespace Korvadel::Networking {

class AnalyticsInitializer : public engine::Component {
public:
    analytics::AnalyticsClient* client =
        nullptr;                       // set by the scene; null: the check reports UnavailableOther
    bool analyticsInitialized = false; // true once start-up has completed; nothing reads it

    analytics::DependencyStatus dependencyStatus() const { return _dependencyStatus; }

protected:
    // Starts the dependency check; its continuation runs in a later Update.
    void Start() override;
    // Runs the client's due continuations on the main thread.
    void Update(float dt) override;

private:
    void OnDependenciesChecked(analytics::DependencyStatus status);
    void InitializeAnalytics();

    analytics::DependencyStatus _dependencyStatus = analytics::DependencyStatus::UnavailableOther;
};

} // namespace Korvadel::Networking
