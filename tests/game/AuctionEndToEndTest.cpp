// The auction against the real reference server: a seeded match with an auction every turn, played by
// the headless client with --autoplay; the server's command log shows the client bidding through the
// slider and the bid button, ending every auction visit, discarding when a lot took it over the limit,
// and every command it sent accepted.
#include "ChildProcess.h"
#include "LogLines.h"
#include "ServerCommandLog.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using Korvadel::Testing::ChildProcess;
using Korvadel::Testing::Dump;
using Korvadel::Testing::OutputLine;
using Korvadel::Testing::ServerCommandLog;

namespace {} // namespace

TEST(AuctionEndToEnd, TheClientBidsAtEveryAuctionAndTheServerTakesEveryCommand) {
    std::random_device random;
    const auto dir =
        std::filesystem::temp_directory_path() / ("korvadel-e2e-auction-" + std::to_string(random()));
    std::filesystem::create_directories(dir / "settings");
    const std::string commandLog = (dir / "commands.log").string();
    // Seed 8 with these rules (and the bots' quick pauses) leaves the client unlocked at all three
    // auctions, with a bag over the limit after a lot it won.
    const std::string config = nlohmann::json{
        {"FINAL_TURN", 3},
        {"auctionTurns", {1, 2, 3}},
        {"BOT_MIN_DELAY_MS", 300},
        {"BOT_MAX_DELAY_MS", 2500}}.dump();
    ChildProcess server({"node", std::string(KORVADEL_SOURCE_DIR) + "/server/index.js", "--host", "127.0.0.1",
                         "--port", "0", "--speed", "4", "--bot-fill-ms", "0", "--seed", "8", "--config",
                         config, "--command-log", commandLog});
    auto listening = server.WaitForLine(
        [](const std::string& line) { return line.find("server listening ") != std::string::npos; }, 30s);
    ASSERT_TRUE(listening) << Dump(server.Lines());
    const std::string endpoint = Korvadel::Testing::ListeningEndpoint(listening->text);
    ASSERT_FALSE(endpoint.empty()) << listening->text;

    ChildProcess client({KORVADEL_BINARY, "--headless", "--autoplay", "--matches", "1", "--seed", "3",
                         "--server", endpoint, "--settings", (dir / "settings").string()});
    const std::optional<int> exitCode = client.WaitForExit(240s); // hang guard only
    const std::vector<OutputLine> clientLines = client.Lines();
    ASSERT_TRUE(exitCode.has_value()) << "the client did not finish\n" << Dump(clientLines);
    EXPECT_EQ(*exitCode, 0) << Dump(clientLines);

    const ServerCommandLog log(commandLog);
    std::filesystem::remove_all(dir);
    const std::string player = log.ReadyPlayer();
    ASSERT_FALSE(player.empty()) << "no \"ready\" in the command log";
    const std::vector<ServerCommandLog::Command> commands = log.SentBy(player);
    const std::string all = ServerCommandLog::Text(commands);
    std::map<std::string, int> sent;
    std::vector<std::string> auctionTurn; // what the client sent from one "AUCTION" to the next
    std::vector<std::vector<std::string>> visits;
    for (const ServerCommandLog::Command& command : commands) {
        const std::string& line = command.line;
        const std::string& name = command.command;
        ++sent[name];
        EXPECT_EQ(command.outcome, "accepted") << line;
        if (name == "bid") {
            const auto args = nlohmann::json::parse(command.args, nullptr, false);
            ASSERT_TRUE(args.is_object() && args["value"].is_number_integer()) << line;
            // The round's minimum (250, or 100 over a tied top bid) or a step of 100 above it.
            EXPECT_EQ(args["value"].get<int>() % 50, 0) << "a bid on the slider's steps: " << line;
            EXPECT_GE(args["value"].get<int>(), 250) << line;
        }
        if (name == "AUCTION") {
            visits.emplace_back();
        } else if (!visits.empty() && name != "ready") {
            visits.back().push_back(name);
        }
    }
    EXPECT_EQ(sent["AUCTION"], 3) << all;
    EXPECT_GE(sent["bid"], 1) << all;
    // Every visit answered the auction once (a round, no draw here) and ended the action, after a
    // discard where the lot took the bag over the limit.
    for (const std::vector<std::string>& visit : visits) {
        ASSERT_FALSE(visit.empty()) << all;
        EXPECT_TRUE(visit.front() == "bid" || visit.front() == "pass_auction") << all;
        EXPECT_EQ(visit.back(), "end_action") << all;
    }
    EXPECT_GE(sent["discard_items"], 1) << all;
}
