// Sales against the real reference server: the headless client plays a seeded match with --autoplay,
// sells to the buyers, and every figure its sell popup showed is the one the server settled (the
// server's "sale" event and the money the client saw come in); every command it sent was accepted.
#include "ChildProcess.h"
#include "ServerCommandLog.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using Korvadel::Testing::ChildProcess;
using Korvadel::Testing::OutputLine;
using Korvadel::Testing::ServerCommandLog;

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

// The words of `line` split at spaces.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

// The text after `marker` in `line`, or nullopt when the marker is not there.
std::optional<std::string> After(const std::string& line, const std::string& marker) {
    const std::size_t at = line.find(marker);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    return line.substr(at + marker.size());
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
    const auto address = After(listening->text, "server listening ");
    ASSERT_TRUE(address.has_value());
    const std::string endpoint = Words(*address).at(0); // host:port

    ChildProcess client({KORVADEL_BINARY, "--headless", "--autoplay", "--matches", "1", "--seed", "3",
                         "--server", endpoint, "--settings", (dir / "settings").string(), "--log",
                         clientLog.string()});
    const std::optional<int> exitCode = client.WaitForExit(280s); // hang guard only
    const std::vector<std::string> clientLines = ReadLines(clientLog);
    const ServerCommandLog commands(commandLog);
    const std::vector<std::string> serverLines = Texts(server.Lines());
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(exitCode.has_value()) << "the client did not finish\n" << Dump(Texts(client.Lines()));
    EXPECT_EQ(*exitCode, 0) << Dump(Texts(client.Lines()));

    // Every command of the match was accepted; the sales went out as "sell_items" then "end_action".
    std::vector<std::string> sent;
    for (const ServerCommandLog::Command& command : commands.Commands()) {
        EXPECT_EQ(command.outcome, "accepted") << command.line;
        sent.push_back(command.command);
    }
    int sellCommands = 0;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        if (sent[i] == "sell_items") {
            ++sellCommands;
            ASSERT_LT(i + 1, sent.size());
            EXPECT_EQ(sent[i + 1], "end_action");
        }
    }
    EXPECT_GE(sellCommands, 1) << Dump(commands.Lines());

    // What the popup showed ("Selling to buyer <id>: <items> for $<total>"), what the client saw come
    // in ("The sale to buyer <id> settled at $<amount>") and what the server settled ("event sale").
    std::vector<Sale> previews;
    std::vector<Sale> received;
    for (const std::string& line : clientLines) {
        if (const auto shown = After(line, "Selling to buyer ")) {
            const std::vector<std::string> words = Words(*shown); // "<id>:" "<items>" "for" "$<total>"
            ASSERT_EQ(words.size(), 4u) << line;
            previews.push_back(
                {words[0].substr(0, words[0].size() - 1), words[1], std::stoi(words[3].substr(1))});
        } else if (const auto settled = After(line, "The sale to buyer ")) {
            const std::vector<std::string> words = Words(*settled); // "<id>" "settled" "at" "$<amount>"
            ASSERT_EQ(words.size(), 4u) << line;
            received.push_back({words[0], "", std::stoi(words[3].substr(1))});
        }
        EXPECT_EQ(line.find("did not take the sale"), std::string::npos) << line;
        EXPECT_EQ(line.find("the popup showed"), std::string::npos) << line;
    }
    std::vector<Sale> settledByServer;
    for (const std::string& line : serverLines) {
        if (const auto event = After(line, " event sale ")) {
            const auto details = nlohmann::json::parse(*event);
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
