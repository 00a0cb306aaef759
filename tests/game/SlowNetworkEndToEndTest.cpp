// Whole matches over a slow network: the headless client plays with --autoplay against the real
// reference server through the delaying proxy (tools/delayproxy), at 150 ± 100 ms and at 400 ± 300 ms
// each way. The client measures the round trip from its pings, counts its deadlines down by it, and
// sends nothing the server would refuse: the command log holds no refused command of the client.
#include "ChildProcess.h"
#include "LogLines.h"
#include "ServerCommandLog.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using Korvadel::Testing::ChildProcess;
using Korvadel::Testing::Dump;
using Korvadel::Testing::OutputLine;
using Korvadel::Testing::ServerCommandLog;

namespace {

// The port a child printed in its "listening" line, or empty.
std::string ListeningPort(ChildProcess& process) {
    const auto line = process.WaitForLine(
        [](const std::string& text) { return text.find("listening 127.0.0.1:") != std::string::npos; }, 30s);
    const std::string endpoint = line ? Korvadel::Testing::ListeningEndpoint(line->text) : std::string();
    return endpoint.starts_with("127.0.0.1:") ? endpoint.substr(endpoint.rfind(':') + 1) : std::string();
}

struct Network {
    int delayMs;
    int jitterMs;
};

class SlowNetworkEndToEnd : public testing::TestWithParam<Network> {};

} // namespace

TEST_P(SlowNetworkEndToEnd, AWholeMatchEndsWithNoCommandRefused) {
    const Network network = GetParam();
    std::random_device random;
    const auto dir =
        std::filesystem::temp_directory_path() / ("korvadel-e2e-slow-" + std::to_string(random()));
    std::filesystem::create_directories(dir / "settings");
    const std::string commandLog = (dir / "commands.log").string();
    // Two turns, an auction in the second (after a turn change): every window at its floor under
    // --speed, the shortest a client meets.
    const std::string config = nlohmann::json{{"FINAL_TURN", 2}, {"auctionTurns", {2}}}.dump();
    ChildProcess server({"node", std::string(KORVADEL_SOURCE_DIR) + "/server/index.js", "--host", "127.0.0.1",
                         "--port", "0", "--speed", "20", "--bot-fill-ms", "0", "--seed", "7", "--config",
                         config, "--command-log", commandLog});
    const std::string serverPort = ListeningPort(server);
    ASSERT_FALSE(serverPort.empty()) << Dump(server.Lines());
    ChildProcess proxy({"node", std::string(KORVADEL_SOURCE_DIR) + "/tools/delayproxy/delay-proxy.js",
                        "--target", "127.0.0.1:" + serverPort, "--delay", std::to_string(network.delayMs),
                        "--jitter", std::to_string(network.jitterMs), "--seed", "5"});
    const std::string proxyPort = ListeningPort(proxy);
    ASSERT_FALSE(proxyPort.empty()) << Dump(proxy.Lines());

    const std::string clientLog = (dir / "client.log").string();
    ChildProcess client({KORVADEL_BINARY, "--headless", "--autoplay", "--matches", "1", "--seed", "3",
                         "--server", "127.0.0.1:" + proxyPort, "--settings", (dir / "settings").string(),
                         "--log", clientLog});
    const std::optional<int> exitCode = client.WaitForExit(240s); // hang guard only
    ASSERT_TRUE(exitCode.has_value()) << "the client did not finish\n" << Dump(client.Lines());
    EXPECT_EQ(*exitCode, 0) << Dump(client.Lines());

    const ServerCommandLog log(commandLog);
    std::vector<std::string> engineLog;
    std::ifstream logFile(clientLog);
    for (std::string line; std::getline(logFile, line);) {
        engineLog.push_back(line);
    }
    std::filesystem::remove_all(dir);

    const std::string player = log.ReadyPlayer();
    ASSERT_FALSE(player.empty()) << "no \"ready\" in the command log";
    const std::vector<ServerCommandLog::Command> commands = log.SentBy(player);
    const std::string mine = ServerCommandLog::Text(commands);
    int refused = 0;
    int destinations = 0;
    const std::set<std::string> places = {"DUMPSTER", "GAS_STATION", "SPECIALIST", "BUYER", "AUCTION"};
    for (const ServerCommandLog::Command& command : commands) {
        const bool accepted = command.outcome == "accepted";
        refused += accepted ? 0 : 1;
        destinations += places.contains(command.command) && accepted ? 1 : 0;
    }
    EXPECT_EQ(refused, 0) << mine;
    EXPECT_GE(destinations, 1) << mine;

    // The round trip the client measured in the second turn's decision phase lies within what the proxy
    // can give (both ways' bounds, with room for the machine), so its deadlines came down by it.
    double roundTrip = -1.0;
    for (const std::string& line : engineLog) {
        if (const auto ms =
                Korvadel::Testing::NumberAfter(line, "Decision phase of turn 2 seen; round trip ")) {
            roundTrip = static_cast<double>(*ms);
        }
    }
    EXPECT_GE(roundTrip, 2.0 * (network.delayMs - network.jitterMs)) << mine;
    EXPECT_LE(roundTrip, 2.0 * (network.delayMs + network.jitterMs) + 300.0) << mine;
}

INSTANTIATE_TEST_SUITE_P(Delays, SlowNetworkEndToEnd, testing::Values(Network{150, 100}, Network{400, 300}),
                         [](const testing::TestParamInfo<Network>& info) {
                             return std::to_string(info.param.delayMs) + "ms_" +
                                    std::to_string(info.param.jitterMs) + "ms";
                         });
