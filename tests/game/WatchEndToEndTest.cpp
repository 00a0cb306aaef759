// Watching a running match against the reference server: an autoplay client plays a short match with
// two bots while two spectators watch it to the end: `korvadel --watch`, which follows the human
// player, and the room client of korvadel-roomdump, joined by the room id that the server's list of
// running matches gives, with the spectate option. Both must see the end the server settled (the
// watching game the same summary line as the player), and the server's command log must hold no
// command from either. Then --watch with no match running, and a spectator whose server goes.
#include "ChildProcess.h"
#include "LogLines.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Korvadel::Testing::ChildProcess;
using Korvadel::Testing::Dump;
using Korvadel::Testing::OutputLine;

namespace {

// libcurl's write callback. It may run several times for one response, so the bytes are appended
// to the string handed over as CURLOPT_WRITEDATA. A return value other than size * count would
// make the transfer fail with a write error.
std::size_t AppendBody(char* data, std::size_t size, std::size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

// GET http://<endpoint><path> as JSON; null when it fails or is no JSON.
nlohmann::json GetJson(const std::string& endpoint, const std::string& path) {
    std::string body;
    CURL* curl = curl_easy_init();
    const std::string url = "http://" + endpoint + path;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    // Bounds the whole request, so a server that accepts the connection but does not answer holds
    // up the polling loop for about five seconds a try.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 5L);
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    // With exceptions off, a body that is no JSON gives a discarded value instead of a throw.
    // is_object() is false for that as it is for null, so one check in the caller covers both.
    return code == CURLE_OK ? nlohmann::json::parse(body, nullptr, false) : nlohmann::json();
}

// The room id of the first running match the server lists, polling until one shows.
std::string FirstRunningMatch(const std::string& endpoint, std::chrono::seconds patience) {
    // The limit is looked at before a request, not during one, so the call can outlast `patience`
    // by one request and one pause: 60 s can become about 65 s.
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < deadline) {
        const nlohmann::json listed = GetJson(endpoint, "/matches");
        // The order of the checks matters: operator[] on a const object needs the key to exist. An
        // empty list means no match yet, and polling goes on.
        if (listed.is_object() && listed.contains("matches") && !listed["matches"].empty()) {
            return listed["matches"][0].value("roomId", "");
        }
        std::this_thread::sleep_for(100ms);
    }
    return {};
}

// The last decoded state korvadel-roomdump printed (its "state" and "patch" lines carry it whole).
nlohmann::json LastState(const std::vector<OutputLine>& lines) {
    // Stays null when no frame carried a state, which the is_object() check in the test turns into
    // a failure.
    nlohmann::json last;
    for (const OutputLine& line : lines) {
        if (!line.text.starts_with("{")) {
            continue;
        }
        // A line can begin with a brace and still be no JSON; it then parses to a discarded value,
        // and the check below drops it.
        const nlohmann::json frame = nlohmann::json::parse(line.text, nullptr, false);
        if (frame.is_object() && frame.contains("state")) {
            last = frame["state"];
        }
    }
    return last;
}

} // namespace

// Three clients share one server: the player's match is found by the watching game itself, while
// the room client is given its id. What they and the server printed is compared only after all
// three have been waited for.
TEST(WatchEndToEnd, ASpectatorSeesTheWholeMatchEndAsTheServerSettledItAndSendsNothing) {
    const std::string config = nlohmann::json{
        {"FINAL_TURN", 2},
        {"auctionTurns", {2}},
        {"BOT_MIN_DELAY_MS", 300},
        {"BOT_MAX_DELAY_MS", 2500}}.dump();
    ChildProcess server({"node", std::string(KORVADEL_SOURCE_DIR) + "/server/index.js", "--host", "127.0.0.1",
                         "--port", "0", "--speed", "10", "--bot-fill-ms", "0", "--seed", "11", "--config",
                         config});
    // Port 0 lets the system pick a free port, so the address is known only from this line, and no
    // client can be started before it.
    auto listening = server.WaitForLine(
        [](const std::string& line) { return line.find("server listening ") != std::string::npos; }, 30s);
    ASSERT_TRUE(listening) << Dump(server.Lines());
    const std::string endpoint = Korvadel::Testing::ListeningEndpoint(listening->text);
    ASSERT_FALSE(endpoint.empty()) << listening->text;

    std::random_device random;
    const auto settings =
        std::filesystem::temp_directory_path() / ("korvadel-watch-" + std::to_string(random()));
    std::filesystem::create_directories(settings);
    ChildProcess player({KORVADEL_BINARY, "--headless", "--autoplay", "--matches", "1", "--nickname",
                         "Played", "--server", endpoint, "--settings", (settings / "player").string()});
    // Started without waiting for the match to be listed, unlike the room client below, which
    // takes the room id as an argument.
    ChildProcess watcher({KORVADEL_BINARY, "--headless", "--watch", "--matches", "1", "--server", endpoint,
                          "--settings", (settings / "watcher").string()});

    const std::string roomId = FirstRunningMatch(endpoint, 60s);
    ASSERT_FALSE(roomId.empty()) << Dump(server.Lines());
    // After "--": a room id may begin with "-".
    ChildProcess spectator(
        {KORVADEL_ROOMDUMP, "--new-id", "--options", R"({"spectate":true})", "--", endpoint, roomId});

    // The player's wait covers the match itself, hence the long limit; the other two should end
    // with that match. At worst the three waits take 240 + 60 + 60 = 360 s.
    const std::optional<int> playerExit = player.WaitForExit(240s); // hang guards only
    const std::optional<int> spectatorExit = spectator.WaitForExit(60s);
    const std::optional<int> watcherExit = watcher.WaitForExit(60s);
    // A failing ASSERT below returns from the test at once, so the folder is removed before them.
    std::filesystem::remove_all(settings);
    ASSERT_TRUE(playerExit.has_value()) << Dump(player.Lines());
    EXPECT_EQ(*playerExit, 0) << Dump(player.Lines());
    ASSERT_TRUE(spectatorExit.has_value()) << "the spectator did not finish";
    EXPECT_EQ(*spectatorExit, 0) << Dump(spectator.Lines());
    ASSERT_TRUE(watcherExit.has_value()) << "the watching game did not finish";
    EXPECT_EQ(*watcherExit, 0) << Dump(watcher.Lines());

    // The watching game followed the player: the same match summary, then the end of the watch.
    auto summary = [](const std::vector<OutputLine>& lines) {
        for (const OutputLine& line : lines) {
            if (line.text.starts_with("[play] match 1 ended: ")) {
                return line.text;
            }
        }
        // The lambda's return type is deduced, so both returns must have the same type: a plain ""
        // would not compile here.
        return std::string();
    };
    const std::string played = summary(player.Lines());
    // Without this check, two missing summaries would compare equal as empty strings.
    ASSERT_FALSE(played.empty()) << Dump(player.Lines());
    EXPECT_EQ(summary(watcher.Lines()), played) << Dump(watcher.Lines());
    EXPECT_TRUE(watcher.WaitForLine(
        [](const std::string& line) { return line == "[play] watching ended: The match is over"; }, 1s))
        << Dump(watcher.Lines());

    // The server's end of the match, and the spectator it admitted.
    nlohmann::json ended;
    std::vector<std::string> spectatorSessions;
    const std::vector<OutputLine> serverLines = server.Lines();
    for (const OutputLine& line : serverLines) {
        const auto event = Korvadel::Testing::ParseEventLine(line.text);
        // The test for an empty result comes first, because lines that are no events have no room
        // to compare.
        if (!event || event->room != roomId) {
            continue;
        }
        if (event->name == "ended") {
            // Details that do not parse leave a discarded value here, which the is_object() check
            // after the loop reports.
            ended = nlohmann::json::parse(event->details, nullptr, false);
        } else if (event->name == "spectator_joined") {
            spectatorSessions.push_back(
                nlohmann::json::parse(event->details, nullptr, false).value("spectator", ""));
        }
    }
    ASSERT_TRUE(ended.is_object()) << Dump(serverLines);
    // Two are the watching game and the room client. With an empty list the loop at the end of the
    // test would check nothing and still pass.
    ASSERT_EQ(spectatorSessions.size(), 2u) << Dump(serverLines);

    const nlohmann::json state = LastState(spectator.Lines());
    ASSERT_TRUE(state.is_object()) << Dump(spectator.Lines());
    EXPECT_EQ(state["game"]["gameStatus"], "ENDED");
    EXPECT_EQ(state["game"]["winner"], ended["winner"]);
    // The loop below visits only the ids in `money`, so a player record in the state beyond those
    // would go unseen without comparing the sizes first.
    ASSERT_EQ(state["players"].size(), ended["money"].size()) << state.dump();
    for (const auto& [id, money] : ended["money"].items()) {
        EXPECT_EQ(state["players"][id]["money"], money) << id;
    }
    for (const std::string& session : spectatorSessions) {
        EXPECT_FALSE(state["players"].contains(session)) << "a spectator has no player record";
        for (const OutputLine& line : serverLines) {
            // This run passes no --command-log: the command lines are looked for in the server's
            // own output. A line that is no command gives an empty result and passes.
            const auto command = Korvadel::Testing::ParseCommandLine(line.text);
            EXPECT_FALSE(command && command->player == session) << line.text;
        }
    }
}

// No player is started, so there is no match to find, and the watching game has to give up by
// itself within the 60 s wait.
TEST(WatchEndToEnd, WatchingWithNoMatchRunningEndsWithTheReasonAfterAWhile) {
    ChildProcess server({"node", std::string(KORVADEL_SOURCE_DIR) + "/server/index.js", "--host", "127.0.0.1",
                         "--port", "0", "--seed", "11"});
    auto listening = server.WaitForLine(
        [](const std::string& line) { return line.find("server listening ") != std::string::npos; }, 30s);
    ASSERT_TRUE(listening) << Dump(server.Lines());
    const std::string endpoint = Korvadel::Testing::ListeningEndpoint(listening->text);
    std::random_device random;
    const auto settings =
        std::filesystem::temp_directory_path() / ("korvadel-watch-" + std::to_string(random()));
    ChildProcess watcher(
        {KORVADEL_BINARY, "--headless", "--watch", "--server", endpoint, "--settings", settings.string()});
    const std::optional<int> exitCode = watcher.WaitForExit(60s);
    // The test did not create this folder itself; remove_all does not treat a missing path as an
    // error.
    std::filesystem::remove_all(settings);
    ASSERT_TRUE(exitCode.has_value()) << Dump(watcher.Lines());
    EXPECT_EQ(*exitCode, 1) << Dump(watcher.Lines());
    EXPECT_TRUE(watcher.WaitForLine(
        [](const std::string& line) {
            // Only the beginning is compared, since the text goes on with the time waited, which
            // can differ between runs.
            return line.starts_with(
                "[play] watching failed: No match to watch: no match is running (waited ");
        },
        1s))
        << Dump(watcher.Lines());
}

// The server is killed while the match is being watched. The checks are held back until both
// clients are dealt with and the folder is gone, so that a failure does not skip the clean-up.
TEST(WatchEndToEnd, ASpectatorWhoseServerGoesEndsTheWatchWithTheReason) {
    // Ten turns, against two in the first test, leave the match far from its end when the watcher
    // reports turn 1 and the server is killed.
    const std::string config =
        nlohmann::json{{"FINAL_TURN", 10}, {"BOT_MIN_DELAY_MS", 300}, {"BOT_MAX_DELAY_MS", 2500}}.dump();
    ChildProcess server({"node", std::string(KORVADEL_SOURCE_DIR) + "/server/index.js", "--host", "127.0.0.1",
                         "--port", "0", "--speed", "10", "--bot-fill-ms", "0", "--seed", "11", "--config",
                         config});
    auto listening = server.WaitForLine(
        [](const std::string& line) { return line.find("server listening ") != std::string::npos; }, 30s);
    ASSERT_TRUE(listening) << Dump(server.Lines());
    const std::string endpoint = Korvadel::Testing::ListeningEndpoint(listening->text);
    std::random_device random;
    const auto settings =
        std::filesystem::temp_directory_path() / ("korvadel-watch-" + std::to_string(random()));
    ChildProcess player({KORVADEL_BINARY, "--headless", "--autoplay", "--server", endpoint, "--settings",
                         (settings / "player").string()});
    ChildProcess watcher({KORVADEL_BINARY, "--headless", "--watch", "--server", endpoint, "--settings",
                          (settings / "watcher").string()});
    // Once the spectator sees the match play, the server goes.
    const bool watching =
        watcher
            .WaitForLine([](const std::string& line) { return line.starts_with("[play] turn 1 DECISION"); },
                         60s)
            .has_value();
    // SIGKILL cannot be handled, so the server has no chance to say goodbye and the watcher must
    // notice the lost connection itself. It is sent even when `watching` is false, so the steps
    // below run either way.
    server.Signal(SIGKILL);
    const std::optional<int> exitCode = watcher.WaitForExit(60s);
    // How the player takes the loss is not tested here. It is killed and then waited for, so that
    // it is no longer using its settings when the folder is removed.
    player.Signal(SIGKILL);
    player.WaitForExit(10s);
    std::filesystem::remove_all(settings);
    ASSERT_TRUE(watching) << Dump(watcher.Lines());
    ASSERT_TRUE(exitCode.has_value()) << Dump(watcher.Lines());
    EXPECT_EQ(*exitCode, 1) << Dump(watcher.Lines());
    EXPECT_TRUE(watcher.WaitForLine(
        [](const std::string& line) {
            return line.starts_with("[play] watching failed: The connection to the match was lost");
        },
        1s))
        << Dump(watcher.Lines());
}
