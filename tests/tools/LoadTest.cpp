// korvadel-load against the real reference server (fast, two-turn matches): several clients in one
// process each finish their match, and one client playing matches in a row gives back every thread and
// file it opened, match after match and once it is gone.
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using Korvadel::Testing::ChildProcess;
using Korvadel::Testing::OutputLine;

namespace {

std::string Dump(const std::vector<OutputLine>& lines) {
    std::string text;
    for (const OutputLine& line : lines) {
        text += line.text + "\n";
    }
    return text;
}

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
        std::smatch address;
        ASSERT_TRUE(std::regex_search(listening->text, address, std::regex("listening ([0-9.]+):([0-9]+)")));
        endpoint = address[1].str() + ":" + address[2].str();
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

    static std::vector<std::smatch> Matching(const std::vector<OutputLine>& lines, const std::regex& pattern,
                                             std::vector<std::string>& storage) {
        storage.clear();
        for (const OutputLine& line : lines) {
            storage.push_back(line.text);
        }
        std::vector<std::smatch> found;
        for (const std::string& text : storage) {
            std::smatch match;
            if (std::regex_search(text, match, pattern)) {
                found.push_back(match);
            }
        }
        return found;
    }

    std::unique_ptr<ChildProcess> server;
    std::string endpoint;
};

TEST_F(LoadTest, ClientsInOneProcessEachFinishTheirMatch) {
    const std::vector<OutputLine> lines = Load({"3", "--threads", "2"});
    std::vector<std::string> storage;
    const auto clients =
        Matching(lines, std::regex(R"(^client (\d+): matches 1/1, errors 0, .* exit 0$)"), storage);
    EXPECT_EQ(clients.size(), 3u) << Dump(lines);
    const auto totals = Matching(
        lines, std::regex(R"(^total: clients 3 on 2 threads, matches 3 of 3, failed clients 0)"), storage);
    EXPECT_EQ(totals.size(), 1u) << Dump(lines);
}

TEST_F(LoadTest, MatchesInARowGiveBackThreadsAndFiles) {
    const std::vector<OutputLine> lines = Load({"1", "--matches", "3", "--curve"});
    std::vector<std::string> storage;
    const auto curve = Matching(
        lines, std::regex(R"(^curve: matches (\d+), rss [0-9.]+ MB, threads (\d+), fds (\d+))"), storage);
    ASSERT_EQ(curve.size(), 3u) << Dump(lines);
    // Taken right after each match ended, in the same place of the run: the same threads and files.
    EXPECT_EQ(curve[2][2].str(), curve[1][2].str()) << Dump(lines);
    EXPECT_EQ(curve[2][3].str(), curve[1][3].str()) << Dump(lines);
    EXPECT_EQ(curve[1][2].str(), curve[0][2].str()) << Dump(lines);
    EXPECT_EQ(curve[1][3].str(), curve[0][3].str()) << Dump(lines);

    // One round per match with one client; the rounds after the first are summed up in one line.
    const auto rounds = Matching(
        lines, std::regex(R"(^soak: round (\d+) \(matches \d+ to \d+\): heap in use mean ([0-9.]+) MB)"),
        storage);
    ASSERT_EQ(rounds.size(), 3u) << Dump(lines);
    EXPECT_EQ(rounds[2][1].str(), "3") << Dump(lines);
#if !defined(__SANITIZE_ADDRESS__)
    // (The sanitizer's allocator keeps its own books: the C library's figures read 0 under it.)
    EXPECT_GT(std::stod(rounds[2][2].str()), 0.0) << Dump(lines);
#endif
    const auto verdict = Matching(
        lines,
        std::regex(
            R"(^soak: after the first round \(rounds 2 to 3\): heap in use mean .* threads (\d+) to (\d+), fds (\d+) to (\d+)$)"),
        storage);
    ASSERT_EQ(verdict.size(), 1u) << Dump(lines);
    EXPECT_EQ(verdict[0][1].str(), verdict[0][2].str()) << Dump(lines);
    EXPECT_EQ(verdict[0][3].str(), verdict[0][4].str()) << Dump(lines);

    const auto after = Matching(
        lines,
        std::regex(
            R"(^total: after the clients: threads (\d+) \(before (\d+)\), fds (\d+) \(before (\d+)\))"),
        storage);
    ASSERT_EQ(after.size(), 1u) << Dump(lines);
    EXPECT_EQ(after[0][1].str(), after[0][2].str()) << "threads left behind\n" << Dump(lines);
    EXPECT_EQ(after[0][3].str(), after[0][4].str()) << "files left open\n" << Dump(lines);
}

} // namespace
