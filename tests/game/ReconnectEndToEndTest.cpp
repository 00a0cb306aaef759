// A match that loses its network and comes back: headless autoplay clients play one match each against
// one reference server, each through a fault proxy of its own (tests/tools/faultproxy.js), and a fault
// is thrown at each in a phase of its match: connections cut for 5 s or 20 s, a black hole, the client
// stopped as a phone sent to the background, the proxy restarted, a delay spell longer than the client
// waits for a pong, a patch spoiled on its way, a cut longer than the server holds the seat. The client
// must come back to its seat with the server's money and items and finish the match with the server's
// figures, or, when the seat is gone, land in a usable lobby with a notice. Prints how long
// "Reconnecting..." stayed after the network came back, and how many matches finished of those started.
#include "ChildProcess.h"
#include "CollectedEvents.h"
#include "LogLines.h"
#include "ScaleOut.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Korvadel::Testing::ChildProcess;
using Korvadel::Testing::Dump;
using Korvadel::Testing::OutputLine;

namespace {

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

const OutputLine* Find(const std::vector<OutputLine>& lines, const std::string& part) {
    for (const OutputLine& line : lines) {
        if (Contains(line.text, part)) {
            return &line;
        }
    }
    return nullptr;
}

std::string Endpoint(const OutputLine& line) {
    return Korvadel::Testing::ListeningEndpoint(line.text);
}

enum class Outcome {
    Finishes, // back in the seat, the match played to its end
    Lobby,    // the seat is gone: a notice, and a lobby that joins again
    Fails,    // a state that keeps missing frames: the run ends with the reason, exit 1
};

struct FaultCase {
    const char* name;
    const char* when;   // the client's line after which the fault comes
    std::string fault;  // a fault proxy command, or "SIGSTOP <ms>"
    bool mustReconnect; // the client must have noticed and taken its seat back
    Outcome outcome;
    std::string then{};                 // a second command that ends the fault (its answer: restored)
    std::chrono::milliseconds after{0}; // ... this long after the first
};

// One client with its proxy, from its start to its end.
struct FaultRun {
    const FaultCase& row;
    std::string nickname;
    std::filesystem::path settings;
    std::unique_ptr<ChildProcess> proxy;
    std::unique_ptr<ChildProcess> client;
    std::optional<std::chrono::steady_clock::time_point> restored; // when the network came back
};

constexpr int HoldSeconds = 25;

// Waits for one run's end and checks it; counts the matches it started and finished.
void CheckRun(FaultRun& run, ChildProcess& server, int& started, int& finished) {
    ChildProcess& client = *run.client;
    if (run.row.outcome == Outcome::Lobby) {
        // Given up when the hold ran out: the notice, then a lobby that connects again once the
        // network is back, and joins.
        client.WaitForLine([](const std::string& line) { return Contains(line, "Lobby notice: "); }, 60s);
        int connections = 0;
        client.WaitForLine(
            [&connections](const std::string& line) {
                return Contains(line, "[play] connected to the game server") && ++connections == 2;
            },
            60s);
        client.Signal(SIGINT);
        client.WaitForExit(30s);
        const std::vector<OutputLine> lines = client.Lines();
        ++started;
        const OutputLine* notice = Find(lines, "Lobby notice: ");
        ASSERT_NE(notice, nullptr) << Dump(lines);
        // The lobby says it in plain words; the seconds waited are in the log.
        EXPECT_TRUE(Contains(notice->text, "did not come back in time")) << notice->text;
        EXPECT_NE(Find(lines, "did not come back within"), nullptr) << Dump(lines);
        EXPECT_EQ(connections, 2) << "the lobby did not connect again\n" << Dump(lines);
        std::filesystem::remove_all(run.settings);
        return;
    }
    const std::optional<int> exitCode = client.WaitForExit(180s); // hang guard only
    const std::vector<OutputLine> lines = client.Lines();
    ASSERT_TRUE(exitCode.has_value()) << Dump(lines);
    ++started;
    std::string playerId;
    std::vector<nlohmann::json> reconnected; // the server's word on the seat at each return
    std::optional<nlohmann::json> ended;
    for (const OutputLine& line : server.Lines()) {
        const auto event = Korvadel::Testing::ParseEventLine(line.text);
        if (!event) {
            continue;
        }
        const auto details = nlohmann::json::parse(event->details);
        if (event->name == "join" && details.value("name", "") == run.nickname) {
            playerId = details.value("player", "");
        } else if (!playerId.empty() && event->name == "reconnected" &&
                   details.value("player", "") == playerId) {
            reconnected.push_back(details);
        } else if (!playerId.empty() && event->name == "ended" && details["money"].contains(playerId)) {
            ended = details;
        }
    }
    ASSERT_FALSE(playerId.empty());
    if (run.row.outcome == Outcome::Fails) {
        EXPECT_EQ(*exitCode, 1) << Dump(lines);
        EXPECT_NE(Find(lines, "[play] failed: a state that missed a frame could not be taken again: "),
                  nullptr)
            << Dump(lines);
        // Three fresh states in the match, each spoiled again by its next patch, then the fourth miss
        // ends it.
        int returns = 0;
        for (const OutputLine& line : lines) {
            returns += Contains(line.text, "[play] back in the match after ") ? 1 : 0;
        }
        EXPECT_EQ(returns, 3) << Dump(lines);
        std::filesystem::remove_all(run.settings);
        return;
    }
    EXPECT_EQ(*exitCode, 0) << Dump(lines);
    // The old connection's failure is the rejoin's business: it never reaches the lobby under the game.
    EXPECT_EQ(Find(lines, "[play] error: connection error"), nullptr) << Dump(lines);
    const OutputLine* back = nullptr;
    std::vector<const OutputLine*> returns;
    for (const OutputLine& line : lines) {
        if (Contains(line.text, "[play] back in the match after ")) {
            returns.push_back(&line);
            back = back != nullptr ? back : &line;
        }
    }
    if (run.row.mustReconnect) {
        ASSERT_NE(back, nullptr) << Dump(lines);
        EXPECT_EQ(returns.size(), reconnected.size()) << "client and server disagree on the returns";
    }
    // Each return shows the seat's money and items as the server had them when it gave the seat back.
    if (returns.size() == reconnected.size()) {
        for (std::size_t i = 0; i < returns.size(); ++i) {
            const std::string& text = returns[i]->text;
            EXPECT_EQ(Korvadel::Testing::NumberAfter(text, "money $"), reconnected[i]["money"].get<int>())
                << text << "\n"
                << reconnected[i].dump();
            EXPECT_EQ(Korvadel::Testing::NumberAfter(text, "items held "),
                      reconnected[i]["itemsHeld"].get<int>())
                << text << "\n"
                << reconnected[i].dump();
        }
    }
    if (back != nullptr && run.restored) {
        const double shown = std::chrono::duration<double>(back->arrived - *run.restored).count();
        std::printf("[reconnect] %s: \"Reconnecting...\" for %.2f s after the network came back\n",
                    run.row.name, shown);
    }
    // The figures the client ends with are the server's: its money and items in the summary line are
    // those the server ended the match with for this player.
    const OutputLine* summary = Find(lines, "[play] match 1 ended: ");
    ASSERT_NE(summary, nullptr) << Dump(lines);
    ++finished;
    ASSERT_TRUE(ended.has_value()) << "the server never ended " << playerId << "'s match";
    EXPECT_EQ(Korvadel::Testing::NumberAfter(summary->text, "money $"),
              (*ended)["money"][playerId].get<int>())
        << summary->text;
    EXPECT_EQ(Korvadel::Testing::NumberAfter(summary->text, "items held "),
              (*ended)["itemsHeld"][playerId].get<int>())
        << summary->text;
    std::filesystem::remove_all(run.settings);
}

} // namespace

TEST(ReconnectEndToEnd, EveryFaultEndsBackInTheSeatOrInAUsableLobby) {
    std::signal(SIGPIPE, SIG_IGN); // a proxy that died must fail the test, not end it
    // Bots answer after 2 s, so a seat away for 20 s misses a few turns rather than the whole match;
    // the seat is held 25 s (250000 ms / --speed 10).
    const std::string config = nlohmann::json{
        {"FINAL_TURN", 5},
        {"auctionTurns", {2}},
        {"BOT_MIN_DELAY_MS", 20000},
        {"BOT_MAX_DELAY_MS", 20000},
        {"RECONNECT_HOLD_MS",
         HoldSeconds * 10000}}.dump();
    ChildProcess server({"node", std::string(KORVADEL_SOURCE_DIR) + "/server/index.js", "--host", "127.0.0.1",
                         "--port", "0", "--speed", "10", "--bot-fill-ms", "0", "--seed", "11", "--config",
                         config});
    auto listening =
        server.WaitForLine([](const std::string& line) { return Contains(line, "server listening "); }, 30s);
    ASSERT_TRUE(listening) << Dump(server.Lines());
    const std::string serverEndpoint = Endpoint(*listening);

    const std::vector<FaultCase> cases = {
        {"cut 5 s while the match loads", "[play] connection Loading", "cut 5000", true, Outcome::Finishes},
        {"cut 5 s in a decision", "[play] turn 1 DECISION", "cut 5000", true, Outcome::Finishes},
        {"cut 20 s in a decision", "[play] turn 1 DECISION", "cut 20000", true, Outcome::Finishes},
        {"cut 5 s in a lock round", "[play] turn 1 LOCK", "cut 5000", true, Outcome::Finishes},
        {"cut 20 s in a lock round", "[play] turn 1 LOCK", "cut 20000", true, Outcome::Finishes},
        {"cut 5 s in an action", "[play] turn 1 ACTION", "cut 5000", true, Outcome::Finishes},
        {"cut 20 s in an action", "[play] turn 1 ACTION", "cut 20000", true, Outcome::Finishes},
        {"cut 5 s in an auction round", "[play] turn 2 ACTION", "cut 5000", true, Outcome::Finishes},
        {"cut 20 s in an auction round", "[play] turn 2 ACTION", "cut 20000", true, Outcome::Finishes},
        // Every connection closed and 3 s of refused ones, as a proxy in front of the server restarts.
        {"the proxy restarted", "[play] turn 1 ACTION", "restart 3000", true, Outcome::Finishes},
        // Every byte 11 s late for 14 s: no pong within the client's 10 s, and every try meanwhile
        // hangs past its 3 s.
        {"a delay spell", "[play] turn 1 DECISION", "delay 11000", true, Outcome::Finishes, "delay 0", 14s},
        {"black hole 20 s in a decision", "[play] turn 2 DECISION", "blackhole 20000", true,
         Outcome::Finishes},
        {"client stopped 20 s", "[play] turn 1 ACTION", "SIGSTOP 20000", false, Outcome::Finishes},
        {"a patch that cannot be applied", "[play] turn 1 ACTION", "corrupt", true, Outcome::Finishes},
        // Back at once, in the decision phase whose start was logged already.
        {"a patch spoiled in a decision", "[play] turn 2 DECISION", "corrupt", true, Outcome::Finishes},
        {"every patch spoiled", "[play] turn 1 ACTION", "corrupt 100000", true, Outcome::Fails},
        {"cut longer than the hold", "[play] turn 1 DECISION", "cut 32000", true, Outcome::Lobby},
    };

    std::random_device random;
    std::vector<std::unique_ptr<FaultRun>> runs;
    for (const FaultCase& row : cases) {
        const std::string nickname = "Fault" + std::to_string(runs.size() + 1);
        auto run = std::make_unique<FaultRun>(FaultRun{row, nickname, {}, nullptr, nullptr, std::nullopt});
        run->settings =
            std::filesystem::temp_directory_path() / ("korvadel-reconnect-" + std::to_string(random()));
        std::filesystem::create_directories(run->settings);
        run->proxy = std::make_unique<ChildProcess>(
            std::vector<std::string>{"node", std::string(KORVADEL_SOURCE_DIR) + "/tests/tools/faultproxy.js",
                                     "--target", serverEndpoint},
            true);
        auto proxyListening = run->proxy->WaitForLine(
            [](const std::string& line) { return Contains(line, "faultproxy listening "); }, 30s);
        ASSERT_TRUE(proxyListening) << Dump(run->proxy->Lines());
        run->client = std::make_unique<ChildProcess>(std::vector<std::string>{
            KORVADEL_BINARY, "--headless", "--autoplay", "--matches", "1", "--seed", "5", "--nickname",
            nickname, "--server", Endpoint(*proxyListening), "--settings", run->settings.string(), "--log",
            (run->settings / "client.log").string(), "--verbose", "--analytics-endpoint",
            "http://" + serverEndpoint + "/mp/collect?measurement_id=reconnect&api_secret=RECONNECT"});
        runs.push_back(std::move(run));
    }

    // Each fault at its moment; the runs go on side by side.
    std::vector<std::thread> faults;
    for (auto& run : runs) {
        faults.emplace_back([&run = *run] {
            const std::string when = run.row.when;
            if (!run.client->WaitForLine([&when](const std::string& line) { return Contains(line, when); },
                                         90s)) {
                return;
            }
            if (run.row.fault.rfind("SIGSTOP ", 0) == 0) {
                run.client->Signal(SIGSTOP);
                std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(run.row.fault.substr(8))));
                run.client->Signal(SIGCONT);
                run.restored = std::chrono::steady_clock::now();
                return;
            }
            run.proxy->Write(run.row.fault + "\n");
            if (!run.row.then.empty()) {
                std::this_thread::sleep_for(run.row.after);
                run.proxy->Write(run.row.then + "\n");
            }
            const bool lasts = run.row.fault.rfind("corrupt", 0) != 0;
            const std::string done = !run.row.then.empty() ? "faultproxy " + run.row.then
                                     : lasts               ? "faultproxy restored"
                                                           : "faultproxy corrupted a patch";
            auto line = run.proxy->WaitForLine(
                [&done](const std::string& text) { return Contains(text, done); }, 90s);
            if (line) {
                run.restored = line->arrived;
            }
        });
    }
    for (std::thread& thread : faults) {
        thread.join();
    }

    int started = 0;
    int finished = 0;
    for (auto& run : runs) {
        SCOPED_TRACE(run->row.name);
        CheckRun(*run, server, started, finished);
    }
    std::printf("[reconnect] matches finished: %d of %d started\n", finished, started);

    // Whatever the rejoins, each client logged each event of its matches once: no two share their name,
    // room and turn. (The collector drops copies by their id; a repeat logged anew has a new id.)
    const nlohmann::ordered_json events = Korvadel::Testing::CollectedEvents(serverEndpoint);
    ASSERT_TRUE(events.is_array()) << "no answer from the collector";
    std::map<std::string, int> logged;
    for (const auto& event : events) {
        const auto& params = event["params"];
        if (!params.contains("room_id")) {
            continue;
        }
        const std::string key =
            event.value("client_id", "") + " " + event.value("name", "") + " in " +
            params.value("room_id", "") +
            (params.contains("current_turn") ? " turn " + params["current_turn"].dump() : "");
        if (++logged[key] == 2) {
            ADD_FAILURE() << "logged twice: " << key;
        }
    }
    EXPECT_GT(logged.size(), runs.size()) << events.dump(1);
}

#ifdef KORVADEL_LOAD_BINARY // the clients: korvadel-load
namespace {

using Korvadel::Testing::FreePort;
using Korvadel::Testing::StartProxy;

int CountLines(const ChildProcess& process, const std::string& part) {
    int count = 0;
    for (const OutputLine& line : process.Lines()) {
        count += Contains(line.text, part) ? 1 : 0;
    }
    return count;
}

} // namespace

// Scaled out (Redis presence, two server processes, @colyseus/proxy in front) with the proxy killed in
// the middle of the matches and started again 3 s later: every client's rejoin reaches the process that
// holds its room through the new proxy, and every match plays to its end.
TEST(ReconnectEndToEnd, EveryMatchResumesThroughAProxyKilledAndStartedAgain) {
    if (!Korvadel::Testing::HaveRedis()) {
        GTEST_SKIP() << "redis-server is not installed (./run setup installs it)";
    }
    const int redisPort = FreePort();
    const std::unique_ptr<ChildProcess> redis = Korvadel::Testing::StartRedis(redisPort);
    ASSERT_NE(redis, nullptr) << "redis-server did not get ready";
    const std::string presence = "redis://127.0.0.1:" + std::to_string(redisPort);
    const std::string config = nlohmann::json{
        {"FINAL_TURN", 4},
        {"auctionTurns", {2}},
        {"BOT_MIN_DELAY_MS", 20000},
        {"BOT_MAX_DELAY_MS", 20000},
        {"RECONNECT_HOLD_MS",
         300000}}.dump();
    std::vector<std::unique_ptr<ChildProcess>> servers;
    for (int k = 0; k < 2; ++k) {
        servers.push_back(std::make_unique<ChildProcess>(std::vector<std::string>{
            "node", std::string(KORVADEL_SOURCE_DIR) + "/server/index.js", "--port", "0", "--speed", "10",
            "--bot-fill-ms", "0", "--presence", presence, "--config", config}));
        ASSERT_TRUE(servers.back()->WaitForLine(
            [](const std::string& line) { return Contains(line, "server process "); }, 30s))
            << Dump(servers.back()->Lines());
    }
    const int proxyPort = FreePort();
    std::unique_ptr<ChildProcess> proxy = StartProxy(proxyPort, presence);
    ASSERT_NE(proxy, nullptr) << "the proxy never routed a request";

    constexpr int Clients = 6;
    std::random_device random;
    const auto dir =
        std::filesystem::temp_directory_path() / ("korvadel-scaleout-" + std::to_string(random()));
    ChildProcess load({KORVADEL_LOAD_BINARY, std::to_string(Clients), "--server",
                       "127.0.0.1:" + std::to_string(proxyPort), "--matches", "1", "--seed", "3", "--dir",
                       dir.string(), "--threads", "2"});
    // Every client in a running match, a turn in.
    const auto playing = [&servers] {
        int count = 0;
        for (const auto& server : servers) {
            count += CountLines(*server, "\"turn\":2,\"turnState\":\"DECISION\"");
        }
        return count;
    };
    const auto deadline = std::chrono::steady_clock::now() + 90s;
    while (playing() < 1 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(100ms);
    }
    int rooms = 0;
    for (const auto& server : servers) {
        rooms += CountLines(*server, " event playing ");
    }
    ASSERT_GT(rooms, 0);
    proxy->Signal(SIGKILL);
    proxy->WaitForExit(5s);
    proxy.reset();
    std::this_thread::sleep_for(3s);
    proxy = StartProxy(proxyPort, presence);
    ASSERT_NE(proxy, nullptr) << "the proxy did not come back";

    const std::optional<int> exitCode = load.WaitForExit(180s); // hang guard only
    const std::vector<OutputLine> lines = load.Lines();
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(exitCode.has_value()) << Dump(lines);
    EXPECT_EQ(*exitCode, 0) << Dump(lines);
    int created = 0;
    int ended = 0;
    int reconnected = 0;
    std::string perProcess;
    for (const auto& server : servers) {
        perProcess += (perProcess.empty() ? "" : "; ") +
                      std::to_string(CountLines(*server, " event created ")) + " rooms, " +
                      std::to_string(CountLines(*server, "lobby join ")) + " join requests";
        created += CountLines(*server, " event created ");
        ended += CountLines(*server, " event ended ");
        reconnected += CountLines(*server, " event reconnected ");
        EXPECT_EQ(CountLines(*server, " event no_human_left "), 0) << Dump(server->Lines());
    }
    std::printf("[reconnect] proxy restarted: %d rooms playing at the kill (per process: %s), %d seats taken "
                "back, %d of %d rooms ended\n",
                rooms, perProcess.c_str(), reconnected, ended, created);
    EXPECT_EQ(ended, created);
    EXPECT_GT(reconnected, 0);
}

#endif
