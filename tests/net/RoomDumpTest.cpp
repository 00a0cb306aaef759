// korvadel-roomdump against the test server's GlobalState room: live output, record and replay.
#include "roomdump/RoomDump.h"

#include "TestServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

using nlohmann::json;

std::vector<json> Lines(const std::string& text) {
    std::vector<json> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(json::parse(line));
    }
    return lines;
}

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
    std::mutex mutex;
    std::condition_variable finished;
    bool over = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (!finished.wait_for(lock, std::chrono::seconds(20), [&] { return over; })) {
            stop = true;
        }
    });
    std::ostringstream live;
    std::ostringstream liveErrors;
    const int status = roomdump::RunLive(session, live, liveErrors, stop);
    {
        std::lock_guard lock(mutex);
        over = true;
    }
    finished.notify_all();
    watchdog.join();
    ASSERT_EQ(status, 0) << liveErrors.str();
    ASSERT_FALSE(stop) << "the session did not end by itself";

    std::ostringstream replay;
    std::ostringstream replayErrors;
    ASSERT_EQ(roomdump::RunReplay(record.string(), replay, replayErrors), 0);
    EXPECT_EQ(replay.str(), live.str());
    EXPECT_EQ(replayErrors.str(), "");
    std::filesystem::remove(record);

    const auto lines = Lines(live.str());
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
            sawMessage = line["value"] == "{\"version\":1}";
        }
        for (const auto& n : line.value("notifications", json::array())) {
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
    EXPECT_EQ(lines.back(), json({{"socket", "room"}, {"kind", "close"}, {"code", 4000}}));

    json lastState;
    for (const auto& line : lines) {
        if (line.contains("state")) {
            lastState = line["state"];
        }
    }
    EXPECT_EQ(lastState["game"], json({{"gameStatus", "ENDED"}, {"winner", clientId}}));
    const json& player = lastState["players"][sessionId];
    EXPECT_EQ(player["name"], "Ana");
    EXPECT_EQ(player["avatar"], 3);
    EXPECT_EQ(player["money"], -20);
    EXPECT_EQ(player["clientId"], clientId);
    EXPECT_EQ(player["items"], json({{"apple", 3}}));
    EXPECT_EQ(lastState["matchState"]["auction"]["publicBids"][sessionId], 4800);
    EXPECT_EQ(lastState["matchState"]["lockStates"], json::object());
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
