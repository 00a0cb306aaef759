// korvadel-load against the real reference server (fast, two-turn matches): several clients in one
// process each finish their match, and one client playing matches in a row gives back every thread and
// file it opened, match after match and once it is gone.
#include "ChildProcess.h"
#include "LogLines.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace std::chrono_literals;
using Korvadel::Testing::ChildProcess;
using Korvadel::Testing::Dump;
using Korvadel::Testing::NumberAfter;
using Korvadel::Testing::OutputLine;
using Korvadel::Testing::WordAfter;

namespace {

class LoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<ChildProcess>(std::vector<std::string>{
            "node", std::string(KORVADEL_SOURCE_DIR) + "/server/index.js", "--port", "0", "--speed", "20",
            "--bot-fill-ms", "0", "--config",
            R"({"FINAL_TURN":2,"auctionTurns":[1],"BOT_MIN_DELAY_MS":300,"BOT_MAX_DELAY_MS":2500})"});
        auto listening = server->WaitForLine(
            [](const std::string& line) { return line.find("server listening ") != std::string::npos; }, 30s);
        ASSERT_TRUE(listening) << Dump(server->Lines());
        endpoint = Korvadel::Testing::ListeningEndpoint(listening->text);
        ASSERT_FALSE(endpoint.empty()) << listening->text;
    }

    // Runs korvadel-load to its end and returns its lines.
    std::vector<OutputLine> Load(std::vector<std::string> args) {
        std::vector<std::string> argv{KORVADEL_LOAD_BINARY};
        argv.insert(argv.end(), args.begin(), args.end());
        argv.insert(argv.end(), {"--server", endpoint, "--fps", "20"});
        ChildProcess load(argv);
        const std::optional<int> code = load.WaitForExit(240s);
        EXPECT_EQ(code, 0) << Dump(load.Lines());
        return load.Lines();
    }

    // The lines that start with `prefix`.
    static std::vector<std::string> Starting(const std::vector<OutputLine>& lines,
                                             const std::string& prefix) {
        std::vector<std::string> found;
        for (const OutputLine& line : lines) {
            if (line.text.starts_with(prefix)) {
                found.push_back(line.text);
            }
        }
        return found;
    }

    std::unique_ptr<ChildProcess> server;
    std::string endpoint;
};

TEST_F(LoadTest, ClientsInOneProcessEachFinishTheirMatch) {
    const std::vector<OutputLine> lines = Load({"3", "--threads", "2"});
    std::size_t clients = 0;
    for (const std::string& line : Starting(lines, "client ")) {
        clients +=
            line.find(": matches 1/1, errors 0, ") != std::string::npos && line.ends_with(" exit 0") ? 1 : 0;
    }
    EXPECT_EQ(clients, 3u) << Dump(lines);
    EXPECT_EQ(Starting(lines, "total: clients 3 on 2 threads, matches 3 of 3, failed clients 0").size(), 1u)
        << Dump(lines);
}

TEST_F(LoadTest, MatchesInARowGiveBackThreadsAndFiles) {
    const std::vector<OutputLine> lines = Load({"1", "--matches", "3", "--curve"});
    // "curve: matches <n>, rss <MB> MB, threads <n>, fds <n>"
    std::vector<std::pair<std::optional<long long>, std::optional<long long>>> curve; // threads, files
    for (const std::string& line : Starting(lines, "curve: matches ")) {
        curve.emplace_back(NumberAfter(line, ", threads "), NumberAfter(line, ", fds "));
        EXPECT_TRUE(curve.back().first && curve.back().second) << line;
    }
    ASSERT_EQ(curve.size(), 3u) << Dump(lines);
    // Taken right after each match ended, in the same place of the run: the same threads and files.
    EXPECT_EQ(curve[2], curve[1]) << Dump(lines);
    EXPECT_EQ(curve[1], curve[0]) << Dump(lines);

    // One round per match with one client; the rounds after the first are summed up in one line:
    // "soak: round <n> (matches <a> to <b>): heap in use mean <MB> MB ..."
    const std::vector<std::string> rounds = Starting(lines, "soak: round ");
    ASSERT_EQ(rounds.size(), 3u) << Dump(lines);
    EXPECT_EQ(NumberAfter(rounds[2], "soak: round "), 3) << Dump(lines);
    EXPECT_NE(rounds[2].find("): heap in use mean "), std::string::npos) << rounds[2];
#if !defined(__SANITIZE_ADDRESS__)
    // (The sanitizer's allocator keeps its own books: the C library's figures read 0 under it.)
    EXPECT_GT(std::stod(WordAfter(rounds[2], "heap in use mean ")), 0.0) << Dump(lines);
#endif
    // "... threads <a> to <b>, fds <c> to <d>": from-to pairs, each the same at both ends.
    const auto Span = [](const std::string& line, const std::string& what) {
        const std::size_t at = line.rfind(" " + what + " ");
        const std::string part = at == std::string::npos ? "" : line.substr(at);
        return std::pair{NumberAfter(part, " " + what + " "), NumberAfter(part, " to ")};
    };
    const std::vector<std::string> verdict =
        Starting(lines, "soak: after the first round (rounds 2 to 3): heap in use mean ");
    ASSERT_EQ(verdict.size(), 1u) << Dump(lines);
    const auto threads = Span(verdict[0], "threads"), fds = Span(verdict[0], "fds");
    ASSERT_TRUE(threads.first && fds.first) << verdict[0];
    EXPECT_EQ(threads.first, threads.second) << verdict[0];
    EXPECT_EQ(fds.first, fds.second) << verdict[0];

    // "total: after the clients: threads <n> (before <n>), fds <n> (before <n>)"
    const std::vector<std::string> after = Starting(lines, "total: after the clients: threads ");
    ASSERT_EQ(after.size(), 1u) << Dump(lines);
    ASSERT_NE(after[0].find(", fds "), std::string::npos) << after[0];
    const std::string files = after[0].substr(after[0].find(", fds "));
    ASSERT_TRUE(NumberAfter(after[0], "threads ") && NumberAfter(files, "fds ")) << after[0];
    EXPECT_EQ(NumberAfter(after[0], "threads "), NumberAfter(after[0], "(before ")) << "threads left behind\n"
                                                                                    << Dump(lines);
    EXPECT_EQ(NumberAfter(files, "fds "), NumberAfter(files, "(before ")) << "files left open\n"
                                                                          << Dump(lines);
}

} // namespace
