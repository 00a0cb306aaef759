// The lock round against the real reference server, read back from the server's own log: a seeded
// match in which the headless client locks and is locked (and then ends its action with "end_action"),
// a lock taken within five matches against the bots at their own pace, and twenty seeded matches at high
// speed, each with its own room, in which every match ends, money changes hands and the server refuses
// nothing the clients sent.
#include "ChildProcess.h"
#include "LogLines.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using Korvadel::Testing::ChildProcess;
using Korvadel::Testing::Dump;
using Korvadel::Testing::OutputLine;
using Korvadel::Testing::ParseCommandLine;
using Korvadel::Testing::ParseEventLine;

namespace {

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

struct TempDir {
    TempDir() {
        std::random_device random;
        path = std::filesystem::temp_directory_path() / ("korvadel-locks-" + std::to_string(random()));
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

// The reference server on a free loopback port with `config` merged over its rules.
struct Server {
    Server(const std::string& speed, const std::string& seed, const nlohmann::json& config)
        : process({"node", std::string(KORVADEL_SOURCE_DIR) + "/server/index.js", "--host", "127.0.0.1",
                   "--port", "0", "--speed", speed, "--bot-fill-ms", "0", "--seed", seed, "--config",
                   config.dump()}) {
        auto listening = process.WaitForLine(
            [](const std::string& line) { return Contains(line, "server listening "); }, 30s);
        if (listening) {
            endpoint = Korvadel::Testing::ListeningEndpoint(listening->text);
        }
    }
    ChildProcess process;
    std::string endpoint; // empty: it did not start
};

// The players that sent "ready": the clients' (bots send none).
std::set<std::string> Humans(const std::vector<OutputLine>& lines) {
    std::set<std::string> humans;
    for (const OutputLine& line : lines) {
        if (const auto command = ParseCommandLine(line.text); command && command->command == "ready") {
            humans.insert(command->player);
        }
    }
    return humans;
}

} // namespace

// Slow bots (their pauses spread over the decision phase) let the client choose a place before them
// now and then; plenty of tokens give every decider the choice. Server seed 8 and client seed 3 play
// a match with locks both ways.
TEST(LockMatches, TheClientLocksAndIsLockedWithEveryCommandAccepted) {
    const nlohmann::json config = {
        {"FINAL_TURN", 8},          {"auctionTurns", {4}},        {"STARTING_LOCK_TOKENS", 5},
        {"MAX_LOCK_TOKENS", 5},     {"DECISION_TIMEOUT", 100000}, {"BOT_MIN_DELAY_MS", 0},
        {"BOT_MAX_DELAY_MS", 70000}};
    Server server("10", "8", config);
    ASSERT_FALSE(server.endpoint.empty()) << Dump(server.process.Lines());
    TempDir settings;
    ChildProcess client({KORVADEL_BINARY, "--headless", "--autoplay", "--matches", "1", "--seed", "3",
                         "--server", server.endpoint, "--settings", settings.path.string()});
    const std::optional<int> exitCode = client.WaitForExit(280s); // hang guard only
    ASSERT_TRUE(exitCode.has_value()) << "the client did not finish\n" << Dump(client.Lines());
    EXPECT_EQ(*exitCode, 0) << Dump(client.Lines());
    const std::vector<OutputLine> lines = server.process.Lines();
    const std::set<std::string> humans = Humans(lines);
    ASSERT_EQ(humans.size(), 1u) << Dump(lines);
    const std::string player = *humans.begin();

    std::map<std::string, int> sent;
    int locks = 0;       // lock rounds the client won
    int lockedTurns = 0; // turns the client was locked, each ended by its own "end_action"
    bool awaitingEnd = false;
    std::string mine; // the client's commands and the lock events, for failure messages
    for (const OutputLine& line : lines) {
        const auto command = ParseCommandLine(line.text);
        const auto event = command ? std::nullopt : ParseEventLine(line.text);
        if (command && command->player == player) {
            mine += line.text + "\n";
            ++sent[command->command];
            EXPECT_EQ(command->outcome, "accepted") << line.text;
            if (awaitingEnd) {
                EXPECT_EQ(command->command, "end_action")
                    << "a locked player's next command ends its action\n"
                    << mine;
                lockedTurns += command->command == "end_action" ? 1 : 0;
                awaitingEnd = false;
            }
        } else if (event && event->name == "locked") {
            mine += line.text + "\n";
            const auto details = nlohmann::json::parse(event->details, nullptr, false);
            locks += details.value("by", "") == player ? 1 : 0;
            for (const auto& locked : details["players"]) {
                awaitingEnd = awaitingEnd || locked == player;
            }
        } else if (awaitingEnd && Contains(line.text, "\"turnState\":\"DECISION\"")) {
            ADD_FAILURE() << "the locked turn ended without the client's \"end_action\"\n" << mine;
            awaitingEnd = false;
        }
    }
    EXPECT_GE(locks, 1) << mine;
    EXPECT_GE(lockedTurns, 1) << mine;
    EXPECT_EQ(sent["lock"], locks) << mine; // every lock it sent locked someone
    EXPECT_GE(sent["no_lock"] + sent["lock"], 1) << mine;
}

// The bots' own pace (config.js) against the autoplay client's: within five seeded two-turn matches the
// client is first at a shared place and its "lock" is taken. The run stops at the first one. With the
// bots' quick pauses (0.3 to 2.5 s) the client, pressing after the turn change, was last every time.
TEST(LockMatches, TheClientHasALockTakenWithinFiveMatchesAgainstTheDefaultBots) {
    const nlohmann::json config = {{"FINAL_TURN", 2}, {"auctionTurns", nlohmann::json::array()}};
    Server server("4", "7", config);
    ASSERT_FALSE(server.endpoint.empty()) << Dump(server.process.Lines());
    TempDir settings;
    ChildProcess client({KORVADEL_BINARY, "--headless", "--autoplay", "--matches", "5", "--seed", "3",
                         "--server", server.endpoint, "--settings", settings.path.string()});
    const auto taken = server.process.WaitForLine(
        [](const std::string& line) {
            const auto command = Korvadel::Testing::ParseCommandLine(line);
            return command && !command->player.starts_with("bot-") && command->command == "lock" &&
                   command->args == "null" && command->outcome == "accepted";
        },
        280s);          // hang guard only
    std::string orders; // who reached each shared place first, for a failure message
    for (const OutputLine& line : server.process.Lines()) {
        if (const auto event = Korvadel::Testing::ParseEventLine(line.text);
            event && event->name == "lock_state") {
            orders += line.text + "\n";
        }
    }
    EXPECT_TRUE(taken.has_value()) << orders;
}

// Twenty clients of korvadel-load, started a second apart so that each fills a room of its own with
// two bots, play one five-turn match each at twenty times the speed.
TEST(LockMatches, TwentySeededMatchesEndWithMoneyChangedAndNothingRefused) {
    constexpr int Matches = 20;
    const nlohmann::json config = {{"FINAL_TURN", 5},
                                   {"auctionTurns", {2, 4}},
                                   {"DECISION_TIMEOUT", 200000},
                                   {"BOT_MIN_DELAY_MS", 0},
                                   {"BOT_MAX_DELAY_MS", 100000}};
    Server server("20", "11", config);
    ASSERT_FALSE(server.endpoint.empty()) << Dump(server.process.Lines());
    TempDir dir;
    ChildProcess load({KORVADEL_LOAD_BINARY, std::to_string(Matches), "--matches", "1", "--seed", "100",
                       "--spread", std::to_string(Matches - 1), "--fps", "20", "--server", server.endpoint,
                       "--dir", dir.path.string()});
    const std::optional<int> exitCode = load.WaitForExit(280s); // hang guard only
    ASSERT_TRUE(exitCode.has_value()) << "the clients did not finish\n" << Dump(load.Lines());
    EXPECT_EQ(*exitCode, 0) << Dump(load.Lines());
    bool allPlayed = false;
    for (const OutputLine& line : load.Lines()) {
        allPlayed = allPlayed || Contains(line.text, "matches 20 of 20, failed clients 0, errors 0");
    }
    EXPECT_TRUE(allPlayed) << Dump(load.Lines());

    const std::vector<OutputLine> lines = server.process.Lines();
    const std::set<std::string> humans = Humans(lines);
    EXPECT_EQ(humans.size(), static_cast<std::size_t>(Matches)) << Dump(lines);
    std::set<std::string> rooms;      // rooms a client joined
    std::set<std::string> ended;      // rooms whose match ended
    std::vector<std::string> changed; // per ended match: the players whose money moved
    int answers = 0;                  // lock decisions the clients answered
    for (const OutputLine& line : lines) {
        if (const auto command = ParseCommandLine(line.text)) {
            if (humans.count(command->player) > 0) {
                EXPECT_EQ(command->outcome, "accepted") << line.text;
                answers += command->command == "lock" || command->command == "no_lock" ? 1 : 0;
            }
        } else if (const auto event = ParseEventLine(line.text)) {
            const auto details = nlohmann::json::parse(event->details, nullptr, false);
            if (event->name == "join" && humans.count(details.value("player", "")) > 0) {
                rooms.insert(event->room);
            } else if (event->name == "ended") {
                ended.insert(event->room);
                std::string moved;
                for (const auto& [id, money] : details["money"].items()) {
                    if (money != 1000) { // STARTING_MONEY
                        moved += id + " ";
                    }
                }
                changed.push_back(moved);
            }
        }
    }
    EXPECT_EQ(rooms.size(), static_cast<std::size_t>(Matches));
    EXPECT_EQ(ended, rooms);
    std::size_t withMoneyMoved = 0;
    for (const std::string& moved : changed) {
        withMoneyMoved += moved.empty() ? 0 : 1;
    }
    // The bots' sales and auctions move money in most matches; the clients' own trading adds to that.
    EXPECT_GE(withMoneyMoved, changed.size() / 2) << withMoneyMoved << " of " << changed.size();
    EXPECT_GE(answers, 1) << "no client ever decided a lock";
}
