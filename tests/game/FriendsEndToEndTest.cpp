// Playing with friends against the real reference server: two headless clients meet by code (one with
// --friends new, one with the code it printed, typed loosely) and play a whole match with a bot, alone
// and through the two-process scale-out set-up; and a wrong code, a full match and a started one are each
// refused with their reason, which the lobby tells in words.
#include "ChildProcess.h"
#include "LogLines.h"
#include "ScaleOut.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using Korvadel::Testing::ChildProcess;
using Korvadel::Testing::Dump;
using Korvadel::Testing::OutputLine;

namespace {

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

int Count(const std::vector<OutputLine>& lines, const std::string& part) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const OutputLine& line) { return Contains(line.text, part); }));
}

// A short match with quick bots.
const std::string QuickMatch = nlohmann::json{
    {"FINAL_TURN", 2},
    {"auctionTurns", {1}},
    {"BOT_MIN_DELAY_MS", 300},
    {"BOT_MAX_DELAY_MS", 2500},
    {"FRIENDS_WAIT_MS", 1200000}}.dump();

std::unique_ptr<ChildProcess> StartServer(std::vector<std::string> extra, std::string& endpoint) {
    std::vector<std::string> argv = {"node",    std::string(KORVADEL_SOURCE_DIR) + "/server/index.js",
                                     "--port",  "0",
                                     "--speed", "20",
                                     "--seed",  "3"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    auto server = std::make_unique<ChildProcess>(argv);
    const auto listening =
        server->WaitForLine([](const std::string& line) { return Contains(line, "server listening "); }, 30s);
    endpoint = listening ? Korvadel::Testing::ListeningEndpoint(listening->text) : "";
    return server;
}

// One player's folder of stored settings, removed with it. With a nickname, the lobby asks nothing:
// a client without --autoplay goes straight to its --friends join.
struct Settings {
    explicit Settings(const std::string& nickname = {}) {
        std::random_device random;
        dir = std::filesystem::temp_directory_path() / ("korvadel-friends-" + std::to_string(random()));
        std::filesystem::create_directories(dir);
        if (!nickname.empty()) {
            std::ofstream(dir / "settings.json")
                << nlohmann::json{{"PlayerNickName", nickname}, {"Tutorial", 1}};
        }
    }
    ~Settings() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    std::filesystem::path dir;
};

std::unique_ptr<ChildProcess> StartClient(const std::string& endpoint, const Settings& settings,
                                          const std::string& friends, bool autoplay,
                                          const std::string& nickname = "Friend") {
    std::vector<std::string> argv = {
        KORVADEL_BINARY,       "--headless", "--server", endpoint,     "--settings",
        settings.dir.string(), "--friends",  friends,    "--nickname", nickname};
    if (autoplay) {
        argv.insert(argv.end(), {"--autoplay", "--matches", "1"});
    }
    return std::make_unique<ChildProcess>(argv);
}

// The code a creator prints once the server told it.
std::string CodeOf(ChildProcess& creator) {
    const auto line = creator.WaitForLine(
        [](const std::string& text) { return Contains(text, "[play] friends code "); }, 60s);
    return line ? Korvadel::Testing::WordAfter(line->text, "friends code ") : "";
}

// As a person might type it: lower case, with a space in the middle.
std::string Loosely(const std::string& code) {
    std::string typed;
    for (std::size_t i = 0; i < code.size(); ++i) {
        typed += i == code.size() / 2 ? " " : "";
        typed += static_cast<char>(std::tolower(static_cast<unsigned char>(code[i])));
    }
    return typed;
}

// Both clients played the whole match of one room, the creator started it, and a bot took the third seat.
void ExpectOneMatchTogether(ChildProcess& creator, ChildProcess& friendClient,
                            const std::vector<const ChildProcess*>& servers, const std::string& code) {
    for (ChildProcess* client : {&creator, &friendClient}) {
        const std::optional<int> exitCode = client->WaitForExit(240s); // hang guard only
        ASSERT_TRUE(exitCode.has_value()) << Dump(client->Lines());
        EXPECT_EQ(*exitCode, 0) << Dump(client->Lines());
        EXPECT_EQ(Count(client->Lines(), "[play] friends code " + code), 1) << Dump(client->Lines());
        EXPECT_EQ(Count(client->Lines(), "[play] match 1 ended: turns 2, rank "), 1) << Dump(client->Lines());
        EXPECT_TRUE(Count(client->Lines(), " of 3, money $") == 1) << Dump(client->Lines());
    }
    std::vector<OutputLine> log;
    for (const ChildProcess* server : servers) {
        const std::vector<OutputLine> lines = server->Lines();
        log.insert(log.end(), lines.begin(), lines.end());
    }
    EXPECT_EQ(Count(log, " event created {\"friends\":\"" + code + "\"}"), 1) << Dump(log);
    std::string room;
    for (const OutputLine& line : log) {
        if (Contains(line.text, " event created {\"friends\":\"" + code)) {
            room = Korvadel::Testing::WordAfter(line.text, "room ");
        }
    }
    ASSERT_FALSE(room.empty()) << Dump(log);
    EXPECT_EQ(Count(log, "room " + room + " event join "), 2) << Dump(log);
    EXPECT_EQ(Count(log, "room " + room + " event bot_joined "), 1) << Dump(log);
    EXPECT_EQ(Count(log, "room " + room + " event ended "), 1) << Dump(log);
    EXPECT_EQ(Count(log, " start_match null accepted"), 1) << Dump(log);
    EXPECT_EQ(Count(log, " event friends_wait_over "), 0) << "the creator's start, not the wait\n"
                                                          << Dump(log);
}

} // namespace

TEST(FriendsEndToEnd, TwoClientsMeetByCodeAndPlayAWholeMatchWithABot) {
    std::string endpoint;
    const auto server = StartServer({"--config", QuickMatch}, endpoint);
    ASSERT_FALSE(endpoint.empty()) << Dump(server->Lines());
    Settings creatorSettings, friendSettings;
    const auto creator = StartClient(endpoint, creatorSettings, "new", true, "Ann");
    const std::string code = CodeOf(*creator);
    ASSERT_EQ(code.size(), 6u) << Dump(creator->Lines());
    const auto friendClient = StartClient(endpoint, friendSettings, Loosely(code), true, "Bob");
    ExpectOneMatchTogether(*creator, *friendClient, {server.get()}, code);
}

TEST(FriendsEndToEnd, AWrongCodeAFullMatchAndAStartedOneEachSayWhy) {
    std::string endpoint;
    // The friends' wait runs out 15 s after the match is created: the full match then starts.
    const auto server =
        StartServer({"--config", nlohmann::json{{"FRIENDS_WAIT_MS", 300000}}.dump()}, endpoint);
    ASSERT_FALSE(endpoint.empty()) << Dump(server->Lines());
    // A match of three people who wait: nobody presses its start.
    Settings creatorSettings("Ann"), secondSettings("Bob"), thirdSettings("Cid");
    const auto creator = StartClient(endpoint, creatorSettings, "new", false);
    const std::string code = CodeOf(*creator);
    ASSERT_EQ(code.size(), 6u) << Dump(creator->Lines());
    const auto second = StartClient(endpoint, secondSettings, code, false);
    const auto third = StartClient(endpoint, thirdSettings, code, false);
    int joins = 0;
    ASSERT_TRUE(server->WaitForLine(
        [&joins](const std::string& line) { return Contains(line, " event join ") && ++joins == 3; }, 60s))
        << Dump(server->Lines());
    const std::string unused = code[0] == 'A' ? "CCCCCC" : "AAAAAA";

    const struct {
        const char* name;
        std::string code;
        std::function<void()> before;
        const char* reason; // the server's refusal
        const char* words;  // what the friends popup tells
    } rows[] = {
        {"a wrong code", unused, [] {}, "friends code unknown or expired", "No match has this code"},
        {"a full match", code, [] {}, "friends match full", "Every seat of that match is taken"},
        {"a started match", Loosely(code),
         [&] {
             server->WaitForLine([](const std::string& line) { return Contains(line, " event loading "); },
                                 60s);
         },
         "friends match already started", "That match has already started"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        row.before();
        Settings settings("Dee");
        const auto late = StartClient(endpoint, settings, row.code, false);
        const auto told = late->WaitForLine(
            [&](const std::string& line) { return Contains(line, std::string("Friends: ") + row.words); },
            60s);
        EXPECT_TRUE(told.has_value()) << Dump(late->Lines());
        EXPECT_EQ(Count(late->Lines(), std::string("[play] error: room error: ") + row.reason), 1)
            << Dump(late->Lines());
        EXPECT_EQ(Count(late->Lines(), "[play] scene GameScene loaded"), 0) << Dump(late->Lines());
        late->Signal(SIGINT);
        late->WaitForExit(30s);
        EXPECT_EQ(Count(server->Lines(), std::string("bidpvp refused: ") + row.reason), 1)
            << Dump(server->Lines());
    }
    // Unattended, a refused code ends the run: it never wanders into the public queue instead.
    Settings settings;
    const auto unattended = StartClient(endpoint, settings, unused, true);
    const std::optional<int> exitCode = unattended->WaitForExit(60s);
    ASSERT_TRUE(exitCode.has_value()) << Dump(unattended->Lines());
    EXPECT_EQ(*exitCode, 1) << Dump(unattended->Lines());
    EXPECT_EQ(Count(unattended->Lines(), "[play] failed: room error: friends code unknown or expired"), 1)
        << Dump(unattended->Lines());
    EXPECT_EQ(Count(server->Lines(), " event created {}"), 0) << Dump(server->Lines());
}

TEST(FriendsEndToEnd, TheyMeetThroughTheProxyInFrontOfTwoServerProcesses) {
    if (!Korvadel::Testing::HaveRedis()) {
        GTEST_SKIP() << "redis-server is not installed (./run setup installs it)";
    }
    const int redisPort = Korvadel::Testing::FreePort();
    const auto redis = Korvadel::Testing::StartRedis(redisPort);
    ASSERT_NE(redis, nullptr) << "redis-server did not get ready";
    const std::string presence = "redis://127.0.0.1:" + std::to_string(redisPort);
    std::vector<std::unique_ptr<ChildProcess>> servers;
    std::string direct;
    for (int k = 0; k < 2; ++k) {
        std::string endpoint;
        servers.push_back(StartServer({"--presence", presence, "--config", QuickMatch}, endpoint));
        ASSERT_TRUE(servers.back()->WaitForLine(
            [](const std::string& line) { return Contains(line, "server process "); }, 30s))
            << Dump(servers.back()->Lines());
        direct = direct.empty() ? endpoint : direct;
    }
    const int proxyPort = Korvadel::Testing::FreePort();
    const auto proxy = Korvadel::Testing::StartProxy(proxyPort, presence);
    ASSERT_NE(proxy, nullptr) << "the proxy never routed a request";
    const std::string throughProxy = "127.0.0.1:" + std::to_string(proxyPort);

    // The creator on the first process itself; the friend through the proxy, which may hand its join
    // request to either process: the code is found in the shared presence either way.
    Settings creatorSettings, friendSettings;
    const auto creator = StartClient(direct, creatorSettings, "new", true, "Ann");
    const std::string code = CodeOf(*creator);
    ASSERT_EQ(code.size(), 6u) << Dump(creator->Lines());
    const auto friendClient = StartClient(throughProxy, friendSettings, code, true, "Bob");
    ExpectOneMatchTogether(*creator, *friendClient, {servers[0].get(), servers[1].get()}, code);
    std::printf("[friends] the friend's join request went to process %d\n",
                Count(servers[1]->Lines(), "lobby join ") > 0 ? 2 : 1);
}
