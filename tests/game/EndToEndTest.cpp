// The whole road of one match, from the lobby back to the lobby: the headless client plays with
// --autoplay against the real reference server (two bots, high speed, a short match) on a free local
// port, and both logs are checked in order: among them a destination pressed on the map in every
// decision phase and accepted by the server, and the analytics events the server's collector got. Then
// the roads that go wrong: no server, Ctrl+C, and the server lost in the middle of a match. Last, what the
// player hears of a match.
#include "ChildProcess.h"
#include "CollectedEvents.h"
#include "LogLines.h"
#include "ServerCommandLog.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Korvadel::Testing::ChildProcess;
using Korvadel::Testing::CollectedEvents;
using Korvadel::Testing::Dump;
using Korvadel::Testing::OutputLine;
using Korvadel::Testing::ServerCommandLog;

namespace {

constexpr int FinalTurn = 3;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Whether `text` shows one of the server's place constants ("GAS_STATION", "DUMPSTER", ...) where the
// player should read a place's name: a word of three or more capitals before an underscore, or a name.
bool NamesAPlaceConstant(const std::string& text) {
    for (const char* name : {"DUMPSTER", "SPECIALIST", "BUYER"}) {
        if (Contains(text, name)) {
            return true;
        }
    }
    std::size_t capitals = 0;
    for (const char c : text) {
        if (c == '_' && capitals >= 3) {
            return true;
        }
        capitals = c >= 'A' && c <= 'Z' ? capitals + 1 : 0;
    }
    return false;
}

// The turn and whether it holds an auction, from a server event line that starts a turn's decision phase
// (`"turn":N,"turnState":"DECISION"`, and after it `"auction":true|false`); nothing for any other line.
std::optional<std::pair<int, bool>> DecisionTurn(const std::string& text) {
    const std::string turnKey = "\"turn\":";
    const std::size_t decision = text.find(",\"turnState\":\"DECISION\"");
    const std::size_t turnAt =
        decision == std::string::npos ? std::string::npos : text.rfind(turnKey, decision);
    const std::size_t auction = text.rfind("\"auction\":");
    if (turnAt == std::string::npos || auction == std::string::npos || auction < decision) {
        return std::nullopt;
    }
    const std::string digits = text.substr(turnAt + turnKey.size(), decision - turnAt - turnKey.size());
    const std::string value = text.substr(auction + 10, 5);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos ||
        (!value.starts_with("true") && value != "false")) {
        return std::nullopt;
    }
    return std::pair{std::stoi(digits), value.starts_with("true")};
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

} // namespace

TEST(EndToEnd, OneMatchFromTheLobbyBackToTheLobby) {
    // The decision phase outlasts the client's turn change (the turn end popup's 3 s and more, during
    // which presses are ignored); it ends as soon as everybody has chosen.
    const std::string config = nlohmann::json{
        {"FINAL_TURN", FinalTurn},
        {"auctionTurns", {2}},
        {"DECISION_TIMEOUT", 80000},
        {"BOT_MIN_DELAY_MS", 300},
        {"BOT_MAX_DELAY_MS", 2500}}.dump();
    ChildProcess server({"node", std::string(KORVADEL_SOURCE_DIR) + "/server/index.js", "--host", "127.0.0.1",
                         "--port", "0", "--speed", "10", "--bot-fill-ms", "0", "--seed", "7", "--config",
                         config});
    auto listening =
        server.WaitForLine([](const std::string& line) { return Contains(line, "server listening "); }, 30s);
    ASSERT_TRUE(listening) << Dump(server.Lines());
    const std::string endpoint = Korvadel::Testing::ListeningEndpoint(listening->text);
    ASSERT_FALSE(endpoint.empty()) << listening->text;

    std::random_device random;
    const auto settings =
        std::filesystem::temp_directory_path() / ("korvadel-e2e-" + std::to_string(random()));
    std::filesystem::create_directories(settings);
    ChildProcess client({KORVADEL_BINARY, "--headless", "--autoplay", "--matches", "1", "--nickname",
                         "E2E Tester", "--server", endpoint, "--settings", settings.string(),
                         "--analytics-endpoint",
                         "http://" + endpoint + "/mp/collect?measurement_id=e2e&api_secret=E2ESECRET"});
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
            EXPECT_FALSE(NamesAPlaceConstant(action->text)) << action->text;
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
    std::string roomId;
    for (const OutputLine& line : serverLines) {
        const auto join = Korvadel::Testing::ParseEventLine(line.text);
        if (join && join->name == "join" && join->details.starts_with("{")) {
            const auto details = nlohmann::json::parse(join->details);
            if (details.value("name", "") == "E2E Tester") {
                playerId = details.value("player", "");
                roomId = join->room;
            }
        }
    }
    ASSERT_FALSE(playerId.empty()) << Dump(serverLines);
    OrderedLog serverLog(serverLines);
    serverLog.Next("event join");
    serverLog.Next("event loading");
    const OutputLine* ready = serverLog.Next("cmd " + playerId + " ready null accepted");
    serverLog.Next("event playing");
    const std::set<std::string> places{"DUMPSTER", "GAS_STATION", "SPECIALIST", "BUYER", "AUCTION"};
    std::map<int, std::string> chosenIn; // turn -> the place the server took from us
    for (int turn = 1; turn <= FinalTurn; ++turn) {
        SCOPED_TRACE("turn " + std::to_string(turn));
        serverLog.Next("\"turn\":" + std::to_string(turn) + ",\"turnState\":\"DECISION\"");
        // The first command of the turn is the place pressed, taken before the lock round.
        const OutputLine* chosen = serverLog.Next("cmd " + playerId + " ");
        if (chosen != nullptr) {
            const auto command = Korvadel::Testing::ParseCommandLine(chosen->text);
            const bool place = command && command->player == playerId && places.count(command->command) > 0 &&
                               command->args == "null" && command->outcome == "accepted";
            EXPECT_TRUE(place) << chosen->text;
            chosenIn[turn] = place ? command->command : "";
        }
        serverLog.Next("\"turn\":" + std::to_string(turn) + ",\"turnState\":\"LOCK\"");
        serverLog.Next("\"turn\":" + std::to_string(turn) + ",\"turnState\":\"ACTION\"");
    }
    serverLog.Next("event ended");
    std::size_t destinations = 0;
    for (const char* place : {"DUMPSTER", "GAS_STATION", "SPECIALIST", "BUYER", "AUCTION"}) {
        destinations += serverLog.Count("cmd " + playerId + " " + place + " ");
    }
    EXPECT_EQ(destinations, static_cast<std::size_t>(FinalTurn)) << "one destination a turn, no more";
    // Besides those only what the action popups and the lock round send.
    const std::size_t popupCommands =
        serverLog.Count("cmd " + playerId + " end_action ") +
        serverLog.Count("cmd " + playerId + " discard_items ") +
        serverLog.Count("cmd " + playerId + " lock ") + serverLog.Count("cmd " + playerId + " no_lock ") +
        serverLog.Count("cmd " + playerId + " bid ") + serverLog.Count("cmd " + playerId + " pass_auction ") +
        serverLog.Count("cmd " + playerId + " sell_items ");
    EXPECT_EQ(serverLog.Count("cmd " + playerId + " ") - serverLog.Count("cmd " + playerId + " ready "),
              destinations + popupCommands);
    EXPECT_EQ(serverLog.Count(" refused: "), 0u) << Dump(serverLines);
    serverLog.Next("event leave {\"player\":\"" + playerId + "\",\"consented\":true}");

    // The collector on the server's own port holds the start-up event and every event of the match in
    // order, each once and with the number of the turn it belongs to: the client delivered them before
    // it exited.
    EXPECT_EQ(log.Count("E2ESECRET"), 0u) << "the API secret never reaches the log";
    const nlohmann::ordered_json events = CollectedEvents(endpoint);
    ASSERT_TRUE(events.is_array()) << "no answer from the collector";
    // From the server's own account of each turn: the auction turns nobody went to, and what the local
    // player met in each turn (its lock choices, a lock against it, an auction it took part in with
    // others), in the order the client logs them.
    std::set<int> ignoredAuctions;
    std::map<int, std::vector<std::string>> metIn;
    {
        int turn = 0;
        const std::string quoted = "\"" + playerId + "\"";
        for (const OutputLine& line : serverLines) {
            if (!Contains(line.text, "room " + roomId + " ")) {
                continue;
            }
            const std::string at = " " + std::to_string(turn);
            if (const auto decision = DecisionTurn(line.text)) {
                turn = decision->first;
                if (decision->second) {
                    ignoredAuctions.insert(turn);
                }
            } else if (const std::size_t open = line.text.find(" event auction_open {\"bidders\":[");
                       open != std::string::npos) {
                ignoredAuctions.erase(turn);
                const std::size_t from = line.text.find('[', open) + 1;
                const std::string list = line.text.substr(from, line.text.find(']', from) - from);
                if (Contains(list, quoted) && std::count(list.begin(), list.end(), ',') > 0) {
                    metIn[turn].push_back("auction_started" + at);
                    metIn[turn].push_back("auction_finished" + at);
                }
            } else if (Contains(line.text, "cmd " + playerId + " lock null accepted")) {
                metIn[turn].push_back("player_choose_lock" + at);
            } else if (Contains(line.text, "cmd " + playerId + " no_lock null accepted")) {
                metIn[turn].push_back("player_choose_no_lock" + at);
            } else if (Contains(line.text, " event locked ") && Contains(line.text, quoted)) {
                metIn[turn].push_back("player_locked" + at);
            }
        }
    }
    std::vector<std::string> seen;
    std::set<std::string> ids;
    for (const auto& event : events) {
        const std::string name = event["name"];
        const auto& params = event["params"];
        EXPECT_TRUE(ids.insert(params.value("event_id", "")).second) << "one id per event: " << event.dump();
        if (name == "unlock_achievement") {
            seen.push_back(name + " " + params.value("achievement_id", ""));
        } else if (params.value("room_id", "") == roomId) {
            std::string text =
                params.contains("current_turn") ? name + " " + params["current_turn"].dump() : name;
            if (name == "turn_finished") {
                text += " " + params.value("destination_chosen", "");
            }
            seen.push_back(text);
        }
    }
    // Every turn starts and finishes once, with the place chosen in it; the last one's end comes with
    // the match's.
    std::vector<std::string> expected = {"unlock_achievement OpenAppFirstTime", "match_started"};
    for (int turn = 1; turn <= FinalTurn; ++turn) {
        expected.push_back("turn_started " + std::to_string(turn));
        expected.insert(expected.end(), metIn[turn].begin(), metIn[turn].end());
        expected.push_back("turn_finished " + std::to_string(turn) + " " + chosenIn[turn]);
        if (ignoredAuctions.count(turn) > 0) {
            expected.emplace_back("auction_ignored");
        }
    }
    expected.emplace_back("match_finished");
    EXPECT_EQ(seen, expected) << events.dump(1);

    if (loading != nullptr && ready != nullptr) {
        // The client waits a second of its (wall-paced) frame time; the upper bound is only a guard.
        const double delay = std::chrono::duration<double>(ready->arrived - loading->arrived).count();
        EXPECT_GE(delay, 0.9);
        EXPECT_LE(delay, 10.0);
    }
}

namespace {

// The reference server on a free local port (or on `port`), fast, with `botFillMs` before bots fill.
struct Server {
    explicit Server(const std::string& port = "0", int botFillMs = 0)
        : process({"node", std::string(KORVADEL_SOURCE_DIR) + "/server/index.js", "--host", "127.0.0.1",
                   "--port", port, "--speed", "10", "--bot-fill-ms", std::to_string(botFillMs), "--seed", "7",
                   "--config", R"({"BOT_MIN_DELAY_MS":300,"BOT_MAX_DELAY_MS":2500})"}) {
        auto listening = process.WaitForLine(
            [](const std::string& line) { return Contains(line, "server listening "); }, 30s);
        if (listening) {
            endpoint = Korvadel::Testing::ListeningEndpoint(listening->text);
            portText = endpoint.substr(endpoint.rfind(':') + 1);
        }
    }
    ChildProcess process;
    std::string endpoint; // empty: it did not start
    std::string portText;
};

struct TempDir {
    TempDir() {
        std::random_device random;
        path = std::filesystem::temp_directory_path() / ("korvadel-e2e-" + std::to_string(random()));
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool HasLine(ChildProcess& process, const std::string& fragment, std::chrono::milliseconds timeout) {
    return process
        .WaitForLine([&fragment](const std::string& line) { return Contains(line, fragment); }, timeout)
        .has_value();
}

// Waits until `fragment` has been seen in `count` lines.
bool HasLines(ChildProcess& process, const std::string& fragment, std::size_t count,
              std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (OrderedLog(process.Lines()).Count(fragment) < count) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

} // namespace

// No server at the address: autoplay tries again with a growing pause, says the reason once, then gives
// up, and --matches ends non-zero with that reason (it used to reconnect or rejoin at once, forever).
TEST(EndToEnd, AutoplayGivesUpAfterAFewFailedConnectionsWithTheReason) {
    TempDir settings;
    ChildProcess client({KORVADEL_BINARY, "--headless", "--autoplay", "--matches", "1", "--server",
                         "127.0.0.1:9", "--settings", settings.path.string()});
    const std::optional<int> exitCode = client.WaitForExit(60s); // hang guard only
    const std::vector<OutputLine> lines = client.Lines();
    ASSERT_TRUE(exitCode.has_value()) << Dump(lines);
    EXPECT_EQ(*exitCode, 1) << Dump(lines);
    OrderedLog log(lines);
    EXPECT_EQ(log.Count("Connecting to ws://127.0.0.1:9"), 5u) << Dump(lines); // the first and 4 retries
    EXPECT_EQ(log.Count("[play] error: connection error"), 1u) << Dump(lines);
    log.Next("Autoplay retries the connection in 1 s");
    log.Next("Autoplay retries the connection in 2 s");
    log.Next("Autoplay retries the connection in 4 s");
    const OutputLine* failed = log.Next("[play] failed: connection error: ");
    if (failed != nullptr) {
        EXPECT_TRUE(Contains(failed->text, "Connection refused")) << failed->text;
        EXPECT_TRUE(Contains(failed->text, "gave up after 4 connection attempts")) << failed->text;
    }
}

// Ctrl+C in a match: the client leaves the room with consent and exits 130; with --log, the terminal
// shows only the report lines and the engine log is in the file.
TEST(EndToEnd, CtrlCLeavesTheRoomWithConsentAndExits130) {
    Server server("0", 600000); // no bots for ten minutes: the room stays waiting
    ASSERT_FALSE(server.endpoint.empty()) << Dump(server.process.Lines());
    TempDir settings;
    const auto logFile = settings.path / "client.log";
    ChildProcess client({KORVADEL_BINARY, "--headless", "--autoplay", "--nickname", "Quitter", "--server",
                         server.endpoint, "--settings", settings.path.string(), "--log", logFile.string()});
    ASSERT_TRUE(HasLine(client, "[play] connection Waiting", 60s)) << Dump(client.Lines());
    client.Signal(SIGINT);
    const std::optional<int> exitCode = client.WaitForExit(30s);
    const std::vector<OutputLine> lines = client.Lines();
    ASSERT_TRUE(exitCode.has_value()) << Dump(lines);
    EXPECT_EQ(*exitCode, 130) << Dump(lines);
    OrderedLog log(lines);
    log.Next("[play] interrupted: left the room");
    for (const OutputLine& line : lines) {
        EXPECT_EQ(line.text.rfind("[play] ", 0), 0u) << "not a report line: " << line.text;
    }
    const std::string engineLog = ReadFile(logFile);
    EXPECT_TRUE(Contains(engineLog, "[info] SetState Waiting")) << engineLog;
    EXPECT_TRUE(Contains(engineLog, "[info] Interrupted: leaving the room")) << engineLog;
    EXPECT_TRUE(HasLine(server.process, "\"consented\":true", 10s)) << Dump(server.process.Lines());
}

// The server lost in the middle of a match: the client comes back to the lobby, says why, tries the
// connection again with a pause, and once the server is back its PLAY joins a new match.
TEST(EndToEnd, ALostMatchComesBackToAUsableLobbyThatJoinsAgain) {
    auto server = std::make_unique<Server>();
    ASSERT_FALSE(server->endpoint.empty()) << Dump(server->process.Lines());
    const std::string port = server->portText;
    TempDir settings;
    const auto logFile = settings.path / "client.log";
    ChildProcess client({KORVADEL_BINARY, "--headless", "--autoplay", "--nickname", "Survivor", "--server",
                         server->endpoint, "--settings", settings.path.string(), "--log", logFile.string()});
    ASSERT_TRUE(HasLine(client, "[play] turn 1 DECISION", 60s)) << Dump(client.Lines());
    server->process.Signal(SIGKILL);
    server.reset();
    ASSERT_TRUE(HasLine(client, "Connection refused", 30s)) << Dump(client.Lines());
    server = std::make_unique<Server>(port);
    ASSERT_FALSE(server->endpoint.empty()) << Dump(server->process.Lines());

    // Back in a usable lobby: connected again, and PLAY leads to a new match.
    OrderedLog log(client.Lines());
    log.Next("[play] connection Out");
    ASSERT_TRUE(HasLines(client, "[play] connection Playing", 2, 60s)) << Dump(client.Lines());
    client.Signal(SIGINT);
    client.WaitForExit(30s);
    OrderedLog after(client.Lines());
    after.Next("[play] turn 1 DECISION");
    after.Next("[play] connection Out");
    after.Next("[play] connected to the game server");
    after.Next("[play] connection Waiting");
    after.Next("[play] connection Playing");
    const std::string engineLog = ReadFile(logFile);
    EXPECT_TRUE(Contains(engineLog, "[error] Room connection lost")) << engineLog;
    EXPECT_TRUE(Contains(engineLog, "[info] Lobby notice: The match was lost")) << engineLog;
}

// A server that refuses every join (a Colyseus server without the game's room type): each refusal
// brings back the lobby with the reason, autoplay joins again after a growing pause instead of at once,
// and gives up after a few refusals with the reason (it used to rejoin at once, forever).
TEST(EndToEnd, AutoplayStopsRejoiningARoomThatKeepsFailing) {
    const std::string modules = std::string(KORVADEL_SOURCE_DIR) + "/server/node_modules";
    ::setenv("NODE_PATH", modules.c_str(), 1);
    ChildProcess server(
        {"node", std::string(KORVADEL_SOURCE_DIR) + "/tests/net/server/test-server.js", "--port", "0"});
    auto listening =
        server.WaitForLine([](const std::string& line) { return Contains(line, "LISTENING "); }, 30s);
    ASSERT_TRUE(listening) << Dump(server.Lines());
    const std::string endpoint = "127.0.0.1:" + listening->text.substr(listening->text.find(' ') + 1);

    TempDir settings;
    ChildProcess client({KORVADEL_BINARY, "--headless", "--autoplay", "--matches", "1", "--server", endpoint,
                         "--settings", settings.path.string()});
    const std::optional<int> exitCode = client.WaitForExit(90s); // hang guard only
    const std::vector<OutputLine> lines = client.Lines();
    ASSERT_TRUE(exitCode.has_value()) << Dump(lines);
    EXPECT_EQ(*exitCode, 1) << Dump(lines);
    OrderedLog log(lines);
    EXPECT_EQ(log.Count("Lobby notice: The match was lost"), 4u)
        << Dump(lines);                                                  // the lobby came back each time
    EXPECT_EQ(log.Count("[play] error: room error"), 1u) << Dump(lines); // the reason, said once
    log.Next("Autoplay retries the join in 1 s");
    log.Next("Autoplay retries the join in 2 s");
    log.Next("Autoplay retries the join in 4 s");
    const OutputLine* failed = log.Next("[play] failed: room error: ");
    if (failed != nullptr) {
        EXPECT_TRUE(Contains(failed->text, "gave up after 4 join attempts")) << failed->text;
    }
}

// A matchmaking socket that the server breaks as soon as it opens, on a first run (the nickname popup
// under the connection problem): each fault is retried like any failed connection and the run ends with
// that fault's own reason (it used to sit in the lobby until "nothing happened for 180 s").
TEST(EndToEnd, AutoplayGivesUpOnABrokenMatchmakingSocketWithItsOwnReason) {
    struct Fault {
        const char* name; // the test server's --fault
        const char* reason;
    };
    const std::vector<Fault> faults = {
        {"truncated-id", "truncated USER_ID frame"},
        {"bad-id", "malformed client id"},
        {"unknown-code", "unknown protocol code 0x2a"},
        {"close-after-open", "the server closed the connection (code 1000)"},
        {"oversized", "larger than 4194304 bytes"},
    };
    const std::string modules = std::string(KORVADEL_SOURCE_DIR) + "/server/node_modules";
    ::setenv("NODE_PATH", modules.c_str(), 1);
    struct Run {
        std::unique_ptr<ChildProcess> server;
        std::unique_ptr<TempDir> settings;
        std::unique_ptr<ChildProcess> client;
    };
    std::vector<Run> runs;
    for (const Fault& fault : faults) {
        Run& run = runs.emplace_back();
        run.server = std::make_unique<ChildProcess>(std::vector<std::string>{
            "node", std::string(KORVADEL_SOURCE_DIR) + "/tests/net/server/test-server.js", "--port", "0",
            "--fault", fault.name});
        auto hostile = run.server->WaitForLine(
            [](const std::string& line) { return line.rfind("HOSTILE ", 0) == 0; }, 30s);
        ASSERT_TRUE(hostile) << Dump(run.server->Lines());
        run.settings = std::make_unique<TempDir>();
        // All at once: each spends its retry pauses (1 + 2 + 4 s) at the same time as the others.
        run.client = std::make_unique<ChildProcess>(std::vector<std::string>{
            KORVADEL_BINARY, "--headless", "--autoplay", "--matches", "1", "--server",
            "127.0.0.1:" + hostile->text.substr(hostile->text.find(' ') + 1), "--settings",
            run.settings->path.string()});
    }
    for (std::size_t i = 0; i < faults.size(); ++i) {
        SCOPED_TRACE(faults[i].name);
        const std::optional<int> exitCode = runs[i].client->WaitForExit(90s); // hang guard only
        const std::vector<OutputLine> lines = runs[i].client->Lines();
        ASSERT_TRUE(exitCode.has_value()) << Dump(lines);
        EXPECT_EQ(*exitCode, 1) << Dump(lines);
        OrderedLog log(lines);
        log.Next("Autoplay retries the connection in 1 s");
        const OutputLine* failed = log.Next("[play] failed: connection error: ");
        if (failed != nullptr) {
            EXPECT_TRUE(Contains(failed->text, faults[i].reason)) << failed->text;
            EXPECT_TRUE(Contains(failed->text, "gave up after 4 connection attempts")) << failed->text;
        }
    }
}

// What a player hears through a whole match, read from the headless client's --sound-log: the music
// from the first frame, the matchmaking popup's join sound, then every turn's "gameplay_go_destiny" at
// its action phase, with the turn end popup's "ranking_item_collect" before it from the second turn on.
TEST(EndToEnd, TheSoundLogHoldsEverySoundOfAMatchInTurnOrder) {
    Server server;
    ASSERT_FALSE(server.endpoint.empty()) << Dump(server.process.Lines());
    TempDir settings;
    const auto soundLog = settings.path / "sounds.log";
    ChildProcess client({KORVADEL_BINARY, "--headless", "--autoplay", "--matches", "1", "--server",
                         server.endpoint, "--settings", settings.path.string(), "--sound-log",
                         soundLog.string()});
    const std::optional<int> exitCode = client.WaitForExit(240s); // hang guard only
    ASSERT_TRUE(exitCode.has_value()) << Dump(client.Lines());
    EXPECT_EQ(*exitCode, 0) << Dump(client.Lines());

    const std::string text = ReadFile(soundLog);
    std::vector<std::string> keys; // the sounds started, in order
    std::istringstream lines(text);
    // "<seconds> play channel=<n> volume=<v> loop=<0|1> ... /Sounds/<key>.ogg"
    for (std::string line; std::getline(lines, line);) {
        const std::size_t sounds = line.rfind("/Sounds/");
        if (!Contains(line, " play channel=") || sounds == std::string::npos || !line.ends_with(".ogg")) {
            continue;
        }
        const std::string key = line.substr(sounds + 8, line.size() - sounds - 8 - 4);
        EXPECT_GT(std::stod(Korvadel::Testing::WordAfter(line, " volume=")), 0.0)
            << "nothing is muted on a fresh install: " << line;
        EXPECT_EQ(Korvadel::Testing::WordAfter(line, " loop=") == "1", key == "music")
            << "only the music loops: " << line;
        keys.push_back(key);
    }
    ASSERT_GE(keys.size(), 3u) << text;
    EXPECT_EQ(keys[0], "music") << text;
    // The join sound when the popup opens, and again for each opponent who arrives after it.
    std::size_t next = 1;
    while (next < keys.size() && keys[next] == "gameplay_earn_item") {
        ++next;
    }
    EXPECT_GE(next, 2u) << text;
    EXPECT_LE(next, 4u) << text;
    // An action popup's sound (the dumpster's find, the full tank, the lock) follows its action phase's
    // sound (the popup opens 1 s later).
    std::vector<std::string> turns;
    for (auto key = keys.begin() + static_cast<std::ptrdiff_t>(next); key != keys.end(); ++key) {
        const bool popupSound = *key == "gameplay_earn_item" || *key == "gameplay_gas_full_tank" ||
                                *key == "block" || *key == "specialist_improve" || *key == "gameplay_result";
        if (popupSound && !turns.empty() && turns.back() == "gameplay_go_destiny") {
            continue;
        }
        turns.push_back(*key);
    }
    const auto actions = std::count(turns.begin(), turns.end(), "gameplay_go_destiny");
    ASSERT_GE(actions, 1) << text;
    std::vector<std::string> expected;
    for (std::ptrdiff_t turn = 0; turn < actions; ++turn) {
        if (turn > 0) {
            expected.emplace_back("ranking_item_collect");
        }
        expected.emplace_back("gameplay_go_destiny");
    }
    EXPECT_EQ(turns, expected) << text;
}

// A bag that holds one item: over a seeded match the headless client visits the dumpster, confirms its
// popup, and discards when a find takes it over the limit; the server takes every command it sent.
TEST(EndToEnd, TheDumpsterAndTheDiscardPlayOutWithEveryCommandAccepted) {
    std::random_device random;
    const auto dir =
        std::filesystem::temp_directory_path() / ("korvadel-e2e-discard-" + std::to_string(random()));
    std::filesystem::create_directories(dir / "settings");
    const std::string commandLog = (dir / "commands.log").string();
    const std::string config = nlohmann::json{
        {"ITEM_LIMIT", 1},
        {"FINAL_TURN", 8},
        {"auctionTurns", {3, 6}},
        {"BOT_MIN_DELAY_MS", 300},
        {"BOT_MAX_DELAY_MS", 2500}}.dump();
    ChildProcess server({"node", std::string(KORVADEL_SOURCE_DIR) + "/server/index.js", "--host", "127.0.0.1",
                         "--port", "0", "--speed", "4", "--bot-fill-ms", "0", "--seed", "7", "--config",
                         config, "--command-log", commandLog});
    auto listening =
        server.WaitForLine([](const std::string& line) { return Contains(line, "server listening "); }, 30s);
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
    for (const ServerCommandLog::Command& command : commands) {
        ++sent[command.command];
        EXPECT_EQ(command.outcome, "accepted") << command.line;
        if (command.command == "discard_items") {
            // Exactly the surplus of one: the bag holds one and a find made two.
            const auto args = nlohmann::json::parse(command.args, nullptr, false);
            EXPECT_EQ(args["items"].size(), 1u) << command.line;
        }
    }
    EXPECT_GE(sent["DUMPSTER"], 2) << all;
    EXPECT_GE(sent["discard_items"], 1) << all;
    EXPECT_GE(sent["SPECIALIST"], 1) << all;
    // Every dumpster and specialist visit ended with "end_action", after a discard where one was due.
    EXPECT_GE(sent["end_action"], sent["DUMPSTER"] + sent["SPECIALIST"]) << all;

    // The summary line counts what the bag holds at the end and every unit discarded, the client's
    // own discards among them.
    const std::string clientText = Dump(clientLines);
    const std::size_t summary = clientText.find("[play] match 1 ended: ");
    ASSERT_NE(summary, std::string::npos) << clientText;
    const std::string ended = clientText.substr(summary, clientText.find('\n', summary) - summary);
    const auto held = Korvadel::Testing::NumberAfter(ended, ", items held ");
    const auto discarded = Korvadel::Testing::NumberAfter(ended, ", discarded ");
    ASSERT_TRUE(held && discarded) << ended;
    EXPECT_LE(*held, 1);
    EXPECT_GE(*discarded, sent["discard_items"]);
}
