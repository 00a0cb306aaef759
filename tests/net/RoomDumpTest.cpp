// korvadel-roomdump against the test server's GlobalState room: live output, record and replay.
#include "roomdump/RoomDump.h"

#include "TestServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

using nlohmann::json;

// Each output line must be a complete JSON value: json::parse throws on anything else, an empty
// line included, so stray text fails the calling test instead of being passed over.
std::vector<json> Lines(const std::string& text) {
    std::vector<json> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(json::parse(line));
    }
    return lines;
}

// The process id keeps concurrent test runs apart, and the name keeps the tests of one process
// apart. Only a path is built here; the caller creates the file and removes it.
std::filesystem::path TempFile(const std::string& name) {
    return std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
}

TEST(RoomDump, ReplayOfTheRecordPrintsWhatTheLiveSessionPrinted) {
    nettest::TestServer server;
    ASSERT_TRUE(server.Ok()) << server.Error();
    const auto record = TempFile("roomdump-record");
    roomdump::LiveSession session;
    session.server = "127.0.0.1:" + std::to_string(server.Port());
    session.room = "game";
    session.options.Set("name", "Ana").Set("avatar", 3);
    session.recordPath = record.string();

    // The server's script ends the room; the watchdog only guards against a hang.
    std::atomic<bool> stop{false};
    // The mutex guards `over`. `stop` is atomic instead, because the watchdog writes it while
    // RunLive may be reading it on this thread.
    std::mutex mutex;
    std::condition_variable finished;
    bool over = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        // With a predicate, wait_for returns false only if `over` is still false when the 20
        // seconds are up. Spurious wake-ups therefore never stop the session, and a session that
        // ended before the wait began returns true at once.
        if (!finished.wait_for(lock, std::chrono::seconds(20), [&] { return over; })) {
            stop = true;
        }
    });
    std::ostringstream live;
    std::ostringstream liveErrors;
    const int status = roomdump::RunLive(session, live, liveErrors, stop);
    {
        // Setting `over` under the lock means the watchdog cannot miss the change between testing
        // the predicate and going to sleep. The scope releases the lock before the notification,
        // so the woken thread can take it.
        std::lock_guard lock(mutex);
        over = true;
    }
    finished.notify_all();
    // The join has to come before the first ASSERT below: a failed ASSERT returns from the test,
    // and destroying a thread that is still joinable terminates the process.
    watchdog.join();
    ASSERT_EQ(status, 0) << liveErrors.str();
    ASSERT_FALSE(stop) << "the session did not end by itself";

    std::ostringstream replay;
    std::ostringstream replayErrors;
    ASSERT_EQ(roomdump::RunReplay(record.string(), replay, replayErrors), 0);
    // The comparison is byte for byte, so live output may hold nothing that a replay cannot
    // reproduce from the record, such as the current time.
    EXPECT_EQ(replay.str(), live.str());
    EXPECT_EQ(replayErrors.str(), "");
    std::filesystem::remove(record);

    const auto lines = Lines(live.str());
    // The server hands out both ids, so they are picked up from the output as it is read. The join
    // line has to precede the notifications whose path contains the session id, or the item check
    // below compares against an empty one.
    std::string clientId;
    std::string sessionId;
    bool sawItemAdd = false;
    bool sawLockRemove = false;
    bool sawMessage = false;
    bool sawFirstStatus = false;
    for (const auto& line : lines) {
        ASSERT_NE(line["kind"], "error") << line.dump();
        if (line["kind"] == "userId") {
            clientId = line["id"];
        } else if (line["kind"] == "join") {
            sessionId = line["sessionId"];
        } else if (line["kind"] == "message") {
            // The value is a JSON string whose text happens to be JSON, not a nested object. This
            // is a plain assignment, so the last message line decides.
            sawMessage = line["value"] == "{\"version\":1}";
        }
        // Lines without notifications are normal, hence value() with an empty default. Indexing a
        // const json with a missing key is undefined behaviour, so operator[] is kept for keys
        // that must be there.
        for (const auto& n : line.value("notifications", json::array())) {
            // The event name is tested first so that "key" and "value" are read only from map
            // additions. The apple arrives with 2 and the final state below holds 3, so this sees
            // the addition itself and not the end result.
            sawItemAdd = sawItemAdd || (n["ev"] == "map.onAdd" && n["key"] == "apple" && n["value"] == 2 &&
                                        n["path"] == json::array({"players", sessionId, "items"}));
            sawLockRemove = sawLockRemove || (n["ev"] == "map.onRemove" && n["key"] == "market");
            if (line["kind"] == "state" && n["path"] == json::array({"game"})) {
                // Notified text is the value itself, not a view of reused memory.
                sawFirstStatus = n["changes"][0] == json({{"field", "gameStatus"}, {"value", "WAITING"}});
            }
        }
    }
    EXPECT_TRUE(sawItemAdd);
    EXPECT_TRUE(sawLockRemove);
    EXPECT_TRUE(sawMessage);
    EXPECT_TRUE(sawFirstStatus) << lines.at(std::min<std::size_t>(4, lines.size() - 1)).dump();
    ASSERT_FALSE(lines.empty());
    // Whole-object equality also rejects extra fields, and nothing may be printed after the room's
    // close.
    EXPECT_EQ(lines.back(), json({{"socket", "room"}, {"kind", "close"}, {"code", 4000}}));

    // Later states overwrite earlier ones, which leaves the state as it was when the room ended.
    json lastState;
    for (const auto& line : lines) {
        if (line.contains("state")) {
            lastState = line["state"];
        }
    }
    // The winner is named by client id, while players and bids are keyed by session id; mixing the
    // two up fails here.
    EXPECT_EQ(lastState["game"], json({{"gameStatus", "ENDED"}, {"winner", clientId}}));
    const json& player = lastState["players"][sessionId];
    EXPECT_EQ(player["name"], "Ana");
    EXPECT_EQ(player["avatar"], 3);
    EXPECT_EQ(player["money"], -20);
    EXPECT_EQ(player["clientId"], clientId);
    EXPECT_EQ(player["items"], json({{"apple", 3}}));
    EXPECT_EQ(lastState["matchState"]["auction"]["publicBids"][sessionId], 4800);
    // An empty map is still printed, as {}, unlike a null reference, which is left out of the
    // state.
    EXPECT_EQ(lastState["matchState"]["lockStates"], json::object());
}

// Runs a live session with a watchdog that stops it (with consent) after `limit`.
struct LiveRun {
    // The tests expect 0 or 1, so this initial value cannot pass for a result.
    int status = -1;
    bool stopped = false; // the watchdog had to stop it
    std::string out;
    std::string err;
};
// Outcomes are returned rather than asserted, because some callers expect a failing status.
// RunLive blocks the calling thread, so the time limit has to be kept by a second one.
LiveRun RunWithWatchdog(const roomdump::LiveSession& session,
                        std::chrono::seconds limit = std::chrono::seconds(20)) {
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable finished;
    bool over = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (!finished.wait_for(lock, limit, [&] { return over; })) {
            stop = true;
        }
    });
    std::ostringstream out;
    std::ostringstream err;
    LiveRun run;
    run.status = roomdump::RunLive(session, out, err, stop);
    {
        std::lock_guard lock(mutex);
        over = true;
    }
    finished.notify_all();
    watchdog.join();
    // Read only after the join, when the watchdog can no longer change it.
    run.stopped = stop;
    run.out = out.str();
    run.err = err.str();
    return run;
}

TEST(RoomDump, NullRefsArePrintedAbsentAndChangesReportWhatWasThereBefore) {
    nettest::TestServer server;
    ASSERT_TRUE(server.Ok()) << server.Error();
    roomdump::LiveSession session;
    session.server = "127.0.0.1:" + std::to_string(server.Port());
    session.room = "game";
    session.options.Set("name", "Ana").Set("avatar", 1).Set("script", "refs");
    session.idFile.clear();
    const LiveRun run = RunWithWatchdog(session);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_FALSE(run.stopped);

    std::vector<json> patches;
    std::string sessionId;
    for (const auto& line : Lines(run.out)) {
        if (line["kind"] == "join") {
            sessionId = line["sessionId"];
        } else if (line["kind"] == "patch") {
            patches.push_back(line);
        }
    }
    // The checks below address patches by position, so the count must be exact. It also guarantees
    // that the erase has an element to remove; afterwards patches[0] is the second patch received.
    ASSERT_EQ(patches.size(), 5u) << run.out;
    patches.erase(patches.begin()); // the player's own arrival
    // Finds the first onChange at exactly this path that lists the field and returns a copy of
    // that change, or a null json if there is none.
    auto change = [](const json& line, const json& path, const std::string& field) {
        for (const auto& n : line["notifications"]) {
            if (n["ev"] == "onChange" && n["path"] == path) {
                for (const auto& c : n["changes"]) {
                    if (c["field"] == field) {
                        return c;
                    }
                }
            }
        }
        return json();
    };
    // Set to null: absent from the state, as the notification says.
    EXPECT_FALSE(patches[0]["state"]["matchState"].contains("auction")) << patches[0]["state"].dump();
    EXPECT_EQ(change(patches[0], json::array({"matchState"}), "auction")["value"], nullptr);
    // Assigned again: its previous value is null, not left out.
    const json reassigned = change(patches[1], json::array({"matchState"}), "auction");
    // A missing key and a null value mean different things here, so presence is checked before the
    // value is read.
    ASSERT_TRUE(reassigned.contains("previousValue")) << reassigned.dump();
    EXPECT_EQ(reassigned["previousValue"], nullptr);
    EXPECT_EQ(patches[1]["state"]["matchState"]["auction"]["status"], "open");
    // A map's previous value lists its keys before the patch.
    const json player = json::array({"players", sessionId});
    // Maps are updated in place, so the old keys have to be captured before the patch is applied.
    // The keys go from [] to [apple] in this patch, then from [apple] to [apple, pear] in the
    // next; a late capture would show the new keys on both sides.
    EXPECT_EQ(change(patches[2], player, "items")["previousValue"]["keys"], json::array());
    EXPECT_EQ(change(patches[2], player, "items")["value"]["keys"], json::array({"apple"}));
    EXPECT_EQ(change(patches[3], player, "items")["previousValue"]["keys"], json::array({"apple"}));
    EXPECT_EQ(change(patches[3], player, "items")["value"]["keys"], json::array({"apple", "pear"}));
}

TEST(RoomDump, EveryFailureEndsTheSessionWithItsReasonAndStatus1) {
    nettest::TestServer server;
    ASSERT_TRUE(server.Ok()) << server.Error();
    ASSERT_GT(server.HostilePort(), 0);
    struct Fault {
        std::string server; // HOST:PORT/fault on the hostile server, or the game room with options
        std::string option; // the game room's "script", "silent" or "mute"
        // Matched as a substring of the error output, so the text around it may vary.
        std::string reason;
    };
    const std::string hostile = "127.0.0.1:" + std::to_string(server.HostilePort());
    const std::string game = "127.0.0.1:" + std::to_string(server.Port());
    const std::vector<Fault> faults = {
        {hostile + "/bad-id", "", "malformed client id"},
        {hostile + "/wrong-request", "", "which is not in flight"},
        {hostile + "/no-answer", "", "did not answer the request to join"},
        {hostile + "/truncated-join-room", "", "truncated JOIN_ROOM"},
        {hostile + "/close-after-seat", "", "was lost"},
        {game, "silent", "stopped answering"},
        {game, "bad-patch", "patch not applied"},
        {game, "mute", "the room sent nothing for 1000 ms: the match has stalled"},
    };
    for (const Fault& fault : faults) {
        // All rows share the same checks, so the trace tells which one failed. The checks in the
        // loop are EXPECTs, which lets the remaining rows run after a failure.
        SCOPED_TRACE(fault.server + " " + fault.option);
        roomdump::LiveSession session;
        session.server = fault.server;
        session.room = "game";
        session.idFile.clear();
        // Both timeouts are far below the 10 second watchdog limit, so the session has time to
        // give its own reason before it is stopped from outside.
        session.idleTimeout = std::chrono::milliseconds(1000);
        session.joinTimeout = std::chrono::milliseconds(1000);
        session.options.Set("name", "Ana").Set("avatar", 1);
        // "silent" and "mute" are boolean options under their own names; any other non-empty
        // option is the value of "script". Rows for the hostile server set neither, since their
        // fault is in the address.
        if (fault.option == "silent" || fault.option == "mute") {
            session.options.Set(fault.option, true);
            // The mute row's expected text contains "1000 ms", so this number and that text have
            // to change together.
            session.stallTimeout = std::chrono::milliseconds(fault.option == "mute" ? 1000 : 0);
        } else if (!fault.option.empty()) {
            session.options.Set("script", fault.option);
        }
        const LiveRun run = RunWithWatchdog(session, std::chrono::seconds(10));
        EXPECT_FALSE(run.stopped) << "the session hung";
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find(fault.reason), std::string::npos) << run.err;
    }
}

TEST(RoomDump, AServerKilledDuringTheSessionEndsItWithStatus1) {
    nettest::TestServer server;
    ASSERT_TRUE(server.Ok()) << server.Error();
    roomdump::LiveSession session;
    session.server = "127.0.0.1:" + std::to_string(server.Port());
    session.room = "game";
    session.idFile.clear();
    session.options.Set("name", "Ana").Set("avatar", 1).Set("silent", true); // stays in the room
    // The kill needs its own thread because RunWithWatchdog blocks until the session is over. The
    // one second delay leaves time to join the room first.
    std::thread killer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        // SIGKILL cannot be caught, so the server has no chance to close the room properly and the
        // client must notice the broken connection itself.
        server.Signal(SIGKILL);
    });
    const LiveRun run = RunWithWatchdog(session, std::chrono::seconds(20));
    killer.join();
    EXPECT_FALSE(run.stopped) << "the session hung";
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("was lost"), std::string::npos) << run.err;
}

TEST(RoomDump, ReplaySkipsRecordLinesItCannotReadAndGoesOn) {
    const auto record = TempFile("roomdump-bad-record");
    std::ofstream(record)
        << "{\"socket\":\"matchmaking\",\"dir\":\"in\",\"event\":\"open\"}\n"
        << "not json\n"
        << "{\"socket\":\"moon\",\"dir\":\"in\",\"event\":\"open\"}\n"
        << "{\"socket\":\"room\",\"dir\":\"up\",\"event\":\"open\"}\n"
        << "{\"socket\":\"room\",\"dir\":\"in\",\"event\":\"frame\",\"hex\":\"0f0\"}\n"
        << "{\"socket\":\"room\",\"dir\":\"in\",\"event\":\"close\"}\n"
        << "{\"socket\":\"room\",\"dir\":\"in\",\"event\":\"burst\"}\n"
        << "\n"
        << "{\"socket\":\"matchmaking\",\"dir\":\"in\",\"event\":\"frame\",\"hex\":\"0103616263\"}\n"
        << "{\"socket\":\"room\",\"dir\":\"in\",\"event\":\"frame\",\"hex\":\"0f\"}\n"
        << "{\"socket\":\"room\",\"dir\":\"in\",\"event\":\"frame\",\"hex\":\"0001\"}\n";
    std::ostringstream out;
    std::ostringstream errors;
    // Skipped lines and a frame that fails to decode still give status 0; the last check shows
    // that a record that cannot be opened gives 1.
    ASSERT_EQ(roomdump::RunReplay(record.string(), out, errors), 0);
    std::filesystem::remove(record);
    for (int line : {2, 3, 4, 5, 6, 7}) {
        EXPECT_NE(errors.str().find(" line " + std::to_string(line) + " skipped"), std::string::npos)
            << errors.str();
    }
    const auto lines = Lines(out.str());
    ASSERT_EQ(lines.size(), 3u) << out.str();
    EXPECT_EQ(lines[0]["kind"], "open");
    EXPECT_EQ(lines[1]["id"], "abc");
    EXPECT_EQ(lines[2]["kind"], "error") << "a patch before the handshake is not decoded";
    EXPECT_EQ(roomdump::RunReplay(record.string(), out, errors), 1) << "the file is gone";
}

} // namespace
