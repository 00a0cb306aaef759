// AnalyticsSettings: where the analytics client sends, where it keeps its queue, and its timings.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace analytics {

enum class LogLevel { Info, Error };

struct AnalyticsSettings {
    // The collector's URL with its query (measurement id, API secret), for example
    // "https://host/mp/collect?measurement_id=G-X&api_secret=S". Empty: analytics are off.
    std::string endpoint;
    std::string databasePath;      // the queue's SQLite file; its folder is created when missing
    std::string clientId;          // random, made once per installation and kept by the caller
    bool collectionEnabled = true; // until SetAnalyticsCollectionEnabled says otherwise

    std::size_t maxQueuedEvents = 10000;             // beyond this the oldest events are dropped
    std::chrono::milliseconds retryBaseDelay{1000};  // first wait after a failed delivery
    std::chrono::milliseconds retryMaxDelay{300000}; // longest wait between attempts
    std::chrono::milliseconds requestTimeout{5000};  // one POST, connect included
    std::chrono::milliseconds shutdownBudget{1000};  // how long shutdown may spend delivering

    // Receives the client's log lines. Called from the client's own threads as well as the caller's,
    // so it must be safe to call from any thread. Never receives the API secret.
    std::function<void(LogLevel level, std::string_view line)> log;
};

} // namespace analytics
