// A process that logs events and then waits to be killed: LogChild DATABASE ENDPOINT COUNT.
// Prints "status <name>" once the dependency check is done and "durable <n>" once the events are
// committed, then sleeps until a signal ends it.
#include "analytics/AnalyticsClient.h"

#include <cstdio>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: LogChild DATABASE ENDPOINT COUNT\n");
        return 2;
    }
    analytics::AnalyticsSettings settings;
    settings.databasePath = argv[1];
    settings.endpoint = argv[2];
    settings.clientId = "child";
    settings.retryBaseDelay = std::chrono::milliseconds(20);
    analytics::AnalyticsClient client(settings);
    bool checked = false;
    client.CheckAndFixDependenciesAsync([&](analytics::DependencyStatus status) {
        std::printf("status %s\n", std::string(analytics::DependencyStatusName(status)).c_str());
        std::fflush(stdout);
        checked = true;
    });
    while (!checked) {
        client.Poll();
        usleep(1000);
    }
    const int count = std::stoi(argv[3]);
    for (int i = 0; i < count; ++i) {
        client.LogEvent("turn_finished", {{"room_id", std::string("R")}, {"current_turn", std::int64_t{i}}});
    }
    const bool durable = client.WaitUntilDurable(std::chrono::seconds(5));
    std::printf("durable %d\n", durable ? count : -1);
    std::fflush(stdout);
    for (;;) {
        pause();
    }
}
