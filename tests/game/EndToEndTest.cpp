// The whole road of one match, from the lobby back to the lobby: the headless client plays with
// --autoplay against the real reference server (two bots, high speed, a short match) on a free local
// port, and both logs are checked in order: among them a destination pressed on the map in every
// decision phase and accepted by the server.
#include "ChildProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <random>
#include <regex>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using Korvadel::Testing::ChildProcess;
using Korvadel::Testing::OutputLine;

namespace {

constexpr int FinalTurn = 3;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Finds each fragment in turn, each after the line of the one before; reports the first one missing.
class OrderedLog {
public:
    explicit OrderedLog(std::vector<OutputLine> lines) : _lines(std::move(lines)) {}

    // The line holding `fragment` after the current position, which then moves past it.
    const OutputLine* Next(const std::string& fragment) {
        for (std::size_t i = _position; i < _lines.size(); ++i) {
            if (Contains(_lines[i].text, fragment)) {
                _position = i + 1;
                return &_lines[i];
            }
        }
        ADD_FAILURE() << "missing, in order: \"" << fragment << "\" (after line " << _position << ")";
        return nullptr;
    }
    std::size_t Count(const std::string& fragment) const {
        std::size_t n = 0;
        for (const OutputLine& line : _lines) {
            n += Contains(line.text, fragment) ? 1 : 0;
        }
        return n;
    }

private:
    std::vector<OutputLine> _lines;
    std::size_t _position = 0;
};

std::string Dump(const std::vector<OutputLine>& lines) {
    std::string text;
    for (const OutputLine& line : lines) {
        text += line.text + "\n";
    }
    return text;
}

} // namespace

TEST(EndToEnd, OneMatchFromTheLobbyBackToTheLobby) {
    // The decision phase outlasts the client's turn change (the turn end popup's 3 s and more, during
    // which presses are ignored); it ends as soon as everybody has chosen.
    const std::string config =
        nlohmann::json{{"FINAL_TURN", FinalTurn}, {"auctionTurns", {2}}, {"DECISION_TIMEOUT", 80000}}.dump();
    ChildProcess server({"node", std::string(KORVADEL_SOURCE_DIR) + "/server/index.js", "--host", "127.0.0.1",
                         "--port", "0", "--speed", "10", "--bot-fill-ms", "0", "--seed", "7", "--config",
                         config});
    auto listening =
        server.WaitForLine([](const std::string& line) { return Contains(line, "server listening "); }, 30s);
    ASSERT_TRUE(listening) << Dump(server.Lines());
    std::smatch address;
    ASSERT_TRUE(std::regex_search(listening->text, address, std::regex("listening ([0-9.]+):([0-9]+)")));
    const std::string endpoint = address[1].str() + ":" + address[2].str();

    std::random_device random;
    const auto settings =
        std::filesystem::temp_directory_path() / ("korvadel-e2e-" + std::to_string(random()));
    std::filesystem::create_directories(settings);
    ChildProcess client({KORVADEL_BINARY, "--headless", "--autoplay", "--matches", "1", "--nickname",
                         "E2E Tester", "--server", endpoint, "--settings", settings.string()});
    const std::optional<int> exitCode = client.WaitForExit(240s); // hang guard only
    const std::vector<OutputLine> clientLines = client.Lines();
    std::filesystem::remove_all(settings);
    ASSERT_TRUE(exitCode.has_value()) << "the client did not finish\n" << Dump(clientLines);
    EXPECT_EQ(*exitCode, 0) << Dump(clientLines);

    OrderedLog log(clientLines);
    log.Next("Connecting to ws://" + endpoint);
    log.Next("[play] connected to the game server");
    log.Next("SetState Waiting");
    // The game scene (added once the local player is in the room) and the configuration race each
    // other: the scene is there before the match plays, and the match loads exactly once.
    OrderedLog scene = log;
    scene.Next("[play] scene GameScene loaded");
    scene.Next("SetState Playing");
    log.Next("RECEIVED CONFIG MESSAGE");
    const OutputLine* loading = log.Next("SetState Loading");
    log.Next("LOAIDING PELO RECEIVED MESSAGE");
    log.Next("On Loading");
    log.Next("SetState Playing");
    OrderedLog lobbyUnloaded = log; // seen by the reporter a frame or so later
    lobbyUnloaded.Next("[play] scene LobbyScene unloaded");
    for (int turn = 1; turn <= FinalTurn; ++turn) {
        log.Next("[play] turn " + std::to_string(turn) + " DECISION");
        // The report names the place as a player does, never by its name on the wire.
        const OutputLine* action = log.Next("[play] turn " + std::to_string(turn) + " ACTION");
        if (action != nullptr) {
            EXPECT_TRUE(Contains(action->text, ", going to the ")) << action->text;
            EXPECT_FALSE(std::regex_search(action->text, std::regex("[A-Z]{3,}_|DUMPSTER|SPECIALIST|BUYER")))
                << action->text;
        }
    }
    log.Next("SetState Ended");
    log.Next("[play] match 1 ended: turns " + std::to_string(FinalTurn) + ", rank ");
    OrderedLog lobbyLoaded = log;
    lobbyLoaded.Next("[play] scene LobbyScene loaded");
    log.Next("Connecting to ws://" + endpoint);
    log.Next("[play] connected to the game server");
    log.Next("[play] done: 1 match(es) played");
    EXPECT_EQ(log.Count("SetState Loading"), 1u); // the later gameStatus "LOADING" changes nothing
    EXPECT_EQ(log.Count("[error]"), 0u) << Dump(clientLines);
    EXPECT_EQ(log.Count("On Loading"), 1u);

    // The server saw the same road: our join, "ready" about a second after loading, every phase, the
    // end, and a consented leave.
    const std::vector<OutputLine> serverLines = server.Lines();
    std::string playerId;
    for (const OutputLine& line : serverLines) {
        std::smatch join;
        if (std::regex_search(line.text, join, std::regex(R"(event join (\{.*\}))"))) {
            const auto details = nlohmann::json::parse(join[1].str());
            if (details.value("name", "") == "E2E Tester") {
                playerId = details.value("player", "");
            }
        }
    }
    ASSERT_FALSE(playerId.empty()) << Dump(serverLines);
    OrderedLog serverLog(serverLines);
    serverLog.Next("event join");
    serverLog.Next("event loading");
    const OutputLine* ready = serverLog.Next("cmd " + playerId + " ready null accepted");
    serverLog.Next("event playing");
    const std::regex destination("cmd " + playerId +
                                 " (DUMPSTER|GAS_STATION|SPECIALIST|BUYER|AUCTION) null accepted");
    for (int turn = 1; turn <= FinalTurn; ++turn) {
        SCOPED_TRACE("turn " + std::to_string(turn));
        serverLog.Next("\"turn\":" + std::to_string(turn) + ",\"turnState\":\"DECISION\"");
        // The first command of the turn is the place pressed, taken before the lock round.
        const OutputLine* chosen = serverLog.Next("cmd " + playerId + " ");
        if (chosen != nullptr) {
            EXPECT_TRUE(std::regex_search(chosen->text, destination)) << chosen->text;
        }
        serverLog.Next("\"turn\":" + std::to_string(turn) + ",\"turnState\":\"LOCK\"");
        serverLog.Next("\"turn\":" + std::to_string(turn) + ",\"turnState\":\"ACTION\"");
    }
    serverLog.Next("event ended");
    EXPECT_EQ(serverLog.Count("cmd " + playerId + " ") - serverLog.Count("cmd " + playerId + " ready "),
              static_cast<std::size_t>(FinalTurn))
        << "one destination a turn, no more";
    EXPECT_EQ(serverLog.Count(" refused: "), 0u) << Dump(serverLines);
    serverLog.Next("event leave {\"player\":\"" + playerId + "\",\"consented\":true}");
    if (loading != nullptr && ready != nullptr) {
        // The client waits a second of its (wall-paced) frame time; the upper bound is only a guard.
        const double delay = std::chrono::duration<double>(ready->arrived - loading->arrived).count();
        EXPECT_GE(delay, 0.9);
        EXPECT_LE(delay, 10.0);
    }
}
