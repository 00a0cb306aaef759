// The analytics client's costs: LogEvent on the caller's thread (the frame loop's share), LogEvent
// until the writer has committed it, one commit made on the caller's thread instead, and how many
// events per second the sender delivers to the reference server's collector on loopback.
#include "analytics/AnalyticsClient.h"
#include "analytics/EventQueue.h"

#include "CollectorProcess.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

std::string FreshDatabase(const char* name) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("analytics-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto path = dir / name;
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::filesystem::remove(path.string() + suffix);
    }
    return path.string();
}

// A turn_finished event as the game logs it: seven parameters of the three kinds.
void LogTurnFinished(analytics::AnalyticsClient& client, std::int64_t turn) {
    client.LogEvent("turn_finished", {{"room_id", std::string("xYz12AbC")},
                                      {"current_turn", turn},
                                      {"sc_count", std::int64_t{1250}},
                                      {"gas_count", std::int64_t{7}},
                                      {"token_count", std::int64_t{1}},
                                      {"destination_chosen", std::string("BUYER")},
                                      {"combo_bonus_value", 12.5}});
}

analytics::AnalyticsSettings Settings(const char* database, std::string endpoint) {
    analytics::AnalyticsSettings settings;
    settings.endpoint = std::move(endpoint);
    settings.databasePath = FreshDatabase(database);
    settings.clientId = "bench";
    settings.maxQueuedEvents = 1000000;
    settings.retryBaseDelay = 3600s; // the first failure parks the sender: only logging is measured
    return settings;
}

void Ready(analytics::AnalyticsClient& client) {
    bool done = false;
    client.CheckAndFixDependenciesAsync([&](analytics::DependencyStatus) { done = true; });
    while (!done) {
        client.Poll();
        std::this_thread::sleep_for(1ms);
    }
}

// What the frame loop pays per event: validation, JSON, a hand-over to the writer thread.
void BM_LogEvent(benchmark::State& state) {
    analytics::AnalyticsClient client(Settings("log.db", "http://127.0.0.1:9/mp/collect"));
    Ready(client);
    std::int64_t turn = 0;
    for (auto _ : state) {
        LogTurnFinished(client, ++turn);
    }
    client.WaitUntilDurable(60s);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogEvent);

// From LogEvent until the event is committed (WAL, synchronous=NORMAL): the window a kill -9 could hit.
void BM_LogEventUntilDurable(benchmark::State& state) {
    analytics::AnalyticsClient client(Settings("durable.db", "http://127.0.0.1:9/mp/collect"));
    Ready(client);
    std::int64_t turn = 0;
    for (auto _ : state) {
        LogTurnFinished(client, ++turn);
        client.WaitUntilDurable(10s);
    }
}
BENCHMARK(BM_LogEventUntilDurable)->UseRealTime();

// The alternative design: the caller commits each event itself.
void BM_QueueCommitOnCallerThread(benchmark::State& state) {
    analytics::EventQueue queue;
    std::string note;
    std::string error;
    queue.Open(FreshDatabase("direct.db"), note, error);
    std::vector<analytics::QueuedEvent> one(1);
    one[0].json =
        R"({"name":"turn_finished","params":{"room_id":"xYz12AbC","current_turn":3},"timestamp_micros":1})";
    std::size_t dropped = 0;
    for (auto _ : state) {
        queue.Append(one, 1000000, dropped, error);
    }
}
BENCHMARK(BM_QueueCommitOnCallerThread);

// Events per second from the queue to the reference collector (node) over loopback, 25 per request.
void BM_DeliveryToCollector(benchmark::State& state) {
    analyticstest::CollectorProcess collector;
    const int events = static_cast<int>(state.range(0));
    double delivered = 0;
    double seconds = 0;
    for (auto _ : state) {
        analytics::AnalyticsSettings settings = Settings("deliver.db", collector.Endpoint());
        settings.retryBaseDelay = 10ms;
        analytics::AnalyticsClient client(settings);
        for (int i = 0; i < events; ++i) {
            LogTurnFinished(client, i);
        }
        const auto start = std::chrono::steady_clock::now();
        Ready(client);
        while (client.Stats().delivered < static_cast<std::uint64_t>(events)) {
            std::this_thread::sleep_for(1ms);
        }
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        delivered += events;
        seconds += elapsed;
    }
    state.counters["events_per_second"] = delivered / seconds;
}
BENCHMARK(BM_DeliveryToCollector)->Arg(5000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
