// Sales against the real reference server: the headless client plays a seeded match with --autoplay,
// sells to the buyers, and every figure its sell popup showed is the one the server settled (the
// server's "sale" event and the money the client saw come in); every command it sent was accepted.
#include "ChildProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using Korvadel::Testing::ChildProcess;
using Korvadel::Testing::OutputLine;

namespace {

std::vector<std::string> ReadLines(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::string Dump(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

std::vector<std::string> Texts(const std::vector<OutputLine>& lines) {
    std::vector<std::string> texts;
    texts.reserve(lines.size());
    for (const OutputLine& line : lines) {
        texts.push_back(line.text);
    }
    return texts;
}

struct Sale {
    std::string buyer;
    std::string items; // comma-separated ids, in slot order
    int price = 0;
    bool operator==(const Sale&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Sale& sale) {
    return out << sale.buyer << " [" << sale.items << "] $" << sale.price;
}

} // namespace

// One seat (no bot locks the player out) and a long match, so the bag fills enough to serve buyers.
TEST(SellEndToEnd, EverySaleSettlesAtTheFigureThePopupShowed) {
    std::random_device random;
    const auto dir =
        std::filesystem::temp_directory_path() / ("korvadel-e2e-sell-" + std::to_string(random()));
    std::filesystem::create_directories(dir / "settings");
    const auto commandLog = dir / "commands.log";
    const auto clientLog = dir / "client.log";
    const std::string config =
        nlohmann::json{{"MAX_PLAYERS", 1}, {"FINAL_TURN", 16}, {"auctionTurns", nlohmann::json::array()}}
            .dump();
    ChildProcess server({"node", std::string(KORVADEL_SOURCE_DIR) + "/server/index.js", "--host", "127.0.0.1",
                         "--port", "0", "--speed", "10", "--bot-fill-ms", "0", "--seed", "7", "--config",
                         config, "--command-log", commandLog.string()});
    auto listening = server.WaitForLine(
        [](const std::string& line) { return line.find("server listening ") != std::string::npos; }, 30s);
    ASSERT_TRUE(listening) << Dump(Texts(server.Lines()));
    std::smatch address;
    ASSERT_TRUE(std::regex_search(listening->text, address, std::regex("listening ([0-9.]+):([0-9]+)")));
    const std::string endpoint = address[1].str() + ":" + address[2].str();

    ChildProcess client({KORVADEL_BINARY, "--headless", "--autoplay", "--matches", "1", "--seed", "3",
                         "--server", endpoint, "--settings", (dir / "settings").string(), "--log",
                         clientLog.string()});
    const std::optional<int> exitCode = client.WaitForExit(280s); // hang guard only
    const std::vector<std::string> clientLines = ReadLines(clientLog);
    const std::vector<std::string> commands = ReadLines(commandLog);
    const std::vector<std::string> serverLines = Texts(server.Lines());
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(exitCode.has_value()) << "the client did not finish\n" << Dump(Texts(client.Lines()));
    EXPECT_EQ(*exitCode, 0) << Dump(Texts(client.Lines()));

    // Every command of the match was accepted; the sales went out as "sell_items" then "end_action".
    const std::regex command("^room \\S+ cmd (\\S+) (\\S+) (.*) (accepted|refused: .*)$");
    std::vector<std::string> sent;
    for (const std::string& line : commands) {
        std::smatch match;
        if (std::regex_match(line, match, command)) {
            EXPECT_EQ(match[4], "accepted") << line;
            sent.push_back(match[2]);
        }
    }
    int sellCommands = 0;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        if (sent[i] == "sell_items") {
            ++sellCommands;
            ASSERT_LT(i + 1, sent.size());
            EXPECT_EQ(sent[i + 1], "end_action");
        }
    }
    EXPECT_GE(sellCommands, 1) << Dump(commands);

    // What the popup showed, what the server settled, and what the client saw come in.
    const std::regex shown("Selling to buyer (\\S+): (\\S+) for \\$(-?[0-9]+)");
    const std::regex settled("The sale to buyer (\\S+) settled at \\$(-?[0-9]+)");
    std::vector<Sale> previews;
    std::vector<Sale> received;
    for (const std::string& line : clientLines) {
        std::smatch match;
        if (std::regex_search(line, match, shown)) {
            previews.push_back({match[1], match[2], std::stoi(match[3])});
        } else if (std::regex_search(line, match, settled)) {
            received.push_back({match[1], "", std::stoi(match[2])});
        }
        EXPECT_EQ(line.find("did not take the sale"), std::string::npos) << line;
        EXPECT_EQ(line.find("the popup showed"), std::string::npos) << line;
    }
    std::vector<Sale> settledByServer;
    const std::regex event("event sale (\\{.*\\})$");
    for (const std::string& line : serverLines) {
        std::smatch match;
        if (std::regex_search(line, match, event)) {
            const auto details = nlohmann::json::parse(match[1].str());
            std::string items;
            for (const auto& item : details["items"]) {
                items += (items.empty() ? "" : ",") + item.get<std::string>();
            }
            settledByServer.push_back({details["buyer"], items, details["price"]});
        }
    }
    EXPECT_EQ(static_cast<int>(previews.size()), sellCommands);
    EXPECT_EQ(previews, settledByServer) << Dump(clientLines);
    ASSERT_EQ(received.size(), previews.size()) << Dump(clientLines);
    for (std::size_t i = 0; i < previews.size(); ++i) {
        EXPECT_EQ(received[i].buyer, previews[i].buyer);
        EXPECT_EQ(received[i].price, previews[i].price);
    }
}
