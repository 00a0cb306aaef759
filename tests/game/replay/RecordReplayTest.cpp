// korvadel --record and --replay end to end: seeded matches recorded by the headless client (--autoplay)
// against the real reference server on a free loopback port, then replayed headless with no server:
// the same road of scenes, states, turns and money, the same final state (read by korvadel-roomdump
// from the same file) and the same pictures at the same turns. A client killed with SIGKILL leaves a
// record that replays up to the kill. Then records damaged in the ways files get damaged, as a table.
#include "ChildProcess.h"
#include "LogLines.h"
#include "PngImage.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/SceneManager.h"
#include "game/match/GameController.h"
#include "game/protocol/GameRoom.h"
#include "game/replay/ReplaySession.h"
#include "game/scenes/GameSession.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using Korvadel::Testing::ChildProcess;
using Korvadel::Testing::Dump;
using Korvadel::Testing::OutputLine;

namespace {

namespace fs = std::filesystem;

// The replay's bar and message lie along the bottom edge; above them a replay draws what was recorded.
constexpr int OverlayTop = 818;
// A headless run of a given number of frames runs as fast as it can (no pacing to the wall clock).
const std::string ManyFrames = "400000";

// The "[play]" lines a player reads, without the lines that only say how the run itself ended.
std::vector<std::string> PlayLines(const std::vector<OutputLine>& lines) {
    std::vector<std::string> out;
    for (const OutputLine& line : lines) {
        if (line.text.starts_with("[play] ") && !line.text.starts_with("[play] done:") &&
            !line.text.starts_with("[play] replay ")) {
            out.push_back(line.text);
        }
    }
    return out;
}

std::vector<std::string> ReadLines(const fs::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

void WriteLines(const fs::path& path, const std::vector<std::string>& lines) {
    std::ofstream out(path);
    for (const std::string& line : lines) {
        out << line << "\n";
    }
}

struct Outcome {
    int exitCode = -1;
    std::vector<OutputLine> lines;
};

Outcome Finish(ChildProcess& process, std::chrono::seconds timeout) {
    Outcome run;
    const auto code = process.WaitForExit(timeout); // hang guard only
    run.lines = process.Lines();
    run.exitCode = code.value_or(-1);
    return run;
}

class RecordReplay : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::random_device random;
        dir = fs::temp_directory_path() / ("korvadel-replay-" + std::to_string(random()));
        fs::create_directories(dir);
        const std::string config = nlohmann::json{
            {"FINAL_TURN", 3},
            {"auctionTurns", {2}},
            {"DECISION_TIMEOUT", 80000},
            {"BOT_MIN_DELAY_MS", 300},
            {"BOT_MAX_DELAY_MS", 2500}}.dump();
        server = std::make_unique<ChildProcess>(std::vector<std::string>{
            "node", std::string(KORVADEL_SOURCE_DIR) + "/server/index.js", "--host", "127.0.0.1", "--port",
            "0", "--speed", "10", "--bot-fill-ms", "0", "--seed", "7", "--config", config});
        auto listening = server->WaitForLine(
            [](const std::string& line) { return line.find("server listening ") != std::string::npos; }, 30s);
        endpoint = listening ? Korvadel::Testing::ListeningEndpoint(listening->text) : "";
        if (endpoint.empty()) {
            setupError = "the server did not start:\n" + Dump(server->Lines());
            return;
        }

        // Three clients at once (their matches run side by side): a whole match, one stopped at the
        // second decision phase with its screenshot, and one killed in the first decision phase.
        auto client = [](const std::string& name, std::vector<std::string> extra) {
            fs::create_directories(dir / name);
            std::vector<std::string> argv{KORVADEL_BINARY,
                                          "--headless",
                                          "--autoplay",
                                          "--seed",
                                          "5",
                                          "--server",
                                          endpoint,
                                          "--settings",
                                          (dir / name).string(),
                                          "--record",
                                          (dir / (name + ".rec")).string(),
                                          "--log",
                                          (dir / (name + ".log")).string()};
            argv.insert(argv.end(), extra.begin(), extra.end());
            return std::make_unique<ChildProcess>(argv);
        };
        auto whole = client("whole", {"--matches", "1"});
        auto turn2 =
            client("turn2", {"--screenshot-at", "DECISION:2", "--screenshot", (dir / "turn2.png").string()});
        auto killed = client("killed", {});
        const auto decision = killed->WaitForLine(
            [](const std::string& line) { return line.starts_with("[play] turn 1 DECISION"); }, 120s);
        killed->Signal(SIGKILL);
        killedRun = Finish(*killed, 30s);
        killedRun.exitCode = decision ? killedRun.exitCode : -1;
        wholeRun = Finish(*whole, 240s);
        turn2Run = Finish(*turn2, 240s);
        joinsRecorded = CountJoins();
    }

    static void TearDownTestSuite() {
        server.reset();
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    void SetUp() override {
        ASSERT_TRUE(setupError.empty()) << setupError;
        ASSERT_EQ(wholeRun.exitCode, 0) << Dump(wholeRun.lines);
        ASSERT_EQ(turn2Run.exitCode, 0) << Dump(turn2Run.lines);
    }

    static int CountJoins() {
        int joins = 0;
        for (const OutputLine& line : server->Lines()) {
            joins += line.text.find(" event join ") != std::string::npos ? 1 : 0;
        }
        return joins;
    }

    // korvadel --replay FILE headless, in a settings folder of its own; `extra` after it.
    static Outcome Replay(const fs::path& record, const std::string& name,
                          std::vector<std::string> extra = {}) {
        fs::create_directories(dir / name);
        std::vector<std::string> argv{
            KORVADEL_BINARY, "--headless",    "--seed",     "5",
            "--frames",      ManyFrames,      "--settings", (dir / name).string(),
            "--replay",      record.string(), "--log",      (dir / (name + ".log")).string()};
        argv.insert(argv.end(), extra.begin(), extra.end());
        ChildProcess replay(argv);
        return Finish(replay, 120s);
    }

    static inline fs::path dir;
    static inline std::unique_ptr<ChildProcess> server;
    static inline std::string endpoint;
    static inline std::string setupError;
    static inline Outcome wholeRun;
    static inline Outcome turn2Run;
    static inline Outcome killedRun;
    static inline int joinsRecorded = 0;
};

TEST_F(RecordReplay, AReplayedMatchShowsWhatItsPlayerSawAndSendsNothing) {
    const Outcome replay = Replay(dir / "whole.rec", "whole-replay");
    EXPECT_EQ(replay.exitCode, 0) << Dump(replay.lines);
    // Every scene change, connection state, phase of every turn with the money and gas of that moment,
    // and the match's result, in the same order.
    const std::vector<std::string> recorded = PlayLines(wholeRun.lines);
    EXPECT_EQ(PlayLines(replay.lines), recorded) << "recorded:\n"
                                                 << Dump(wholeRun.lines) << "replayed:\n"
                                                 << Dump(replay.lines);
    ASSERT_GE(recorded.size(), 10u);
    EXPECT_NE(std::find(recorded.begin(), recorded.end(), "[play] scene GameScene unloaded"), recorded.end());
    EXPECT_EQ(replay.lines.back().text, "[play] replay ended") << Dump(replay.lines);

    // The final state: korvadel-roomdump reads the game's record, and its last state holds the money
    // the replayed match ended with for the recorded player.
    ChildProcess dump({KORVADEL_ROOMDUMP, "--replay", (dir / "whole.rec").string()});
    const Outcome dumped = Finish(dump, 60s);
    ASSERT_EQ(dumped.exitCode, 0) << Dump(dumped.lines);
    nlohmann::json last;
    std::string clientId;
    for (const OutputLine& line : dumped.lines) {
        const auto json = nlohmann::json::parse(line.text, nullptr, false);
        ASSERT_FALSE(json.is_discarded()) << line.text;
        EXPECT_NE(json.value("kind", ""), "error") << line.text;
        if (json.value("kind", "") == "userId" && clientId.empty()) {
            clientId = json["id"];
        }
        if (json.value("kind", "") == "state" || json.value("kind", "") == "patch") {
            last = json["state"];
        }
    }
    ASSERT_FALSE(clientId.empty());
    ASSERT_TRUE(last.contains("players"));
    EXPECT_EQ(last["game"]["gameStatus"], "ENDED");
    int money = -1;
    for (const auto& [key, player] : last["players"].items()) {
        if (player.value("clientId", "") == clientId) {
            money = player.value("money", -1);
        }
    }
    std::string summary;
    for (const std::string& line : recorded) {
        if (line.starts_with("[play] match 1 ended")) {
            summary = line;
        }
    }
    const auto ended = Korvadel::Testing::NumberAfter(summary, "money $");
    ASSERT_TRUE(ended) << summary;
    EXPECT_EQ(*ended, money) << last.dump();

    // A replay connects to no server: the reference server saw no join since the recordings.
    EXPECT_EQ(CountJoins(), joinsRecorded) << Dump(server->Lines());
}

TEST_F(RecordReplay, AReplayStoppedAtATurnDrawsWhatTheRecordingClientDrewThere) {
    const Outcome replay =
        Replay(dir / "turn2.rec", "turn2-replay",
               {"--screenshot-at", "DECISION:2", "--screenshot", (dir / "turn2-replay.png").string()});
    ASSERT_EQ(replay.exitCode, 0) << Dump(replay.lines);
    EXPECT_EQ(PlayLines(replay.lines), PlayLines(turn2Run.lines)) << Dump(replay.lines);
    EXPECT_NE(std::find(PlayLines(replay.lines).begin(), PlayLines(replay.lines).end(),
                        "[play] stopped at turn 2 DECISION"),
              PlayLines(replay.lines).end());

    const auto recorded = platformtest::PngImage::Read((dir / "turn2.png").string());
    const auto replayed = platformtest::PngImage::Read((dir / "turn2-replay.png").string());
    ASSERT_EQ(recorded.width, 540);
    ASSERT_EQ(recorded.height, 960);
    ASSERT_EQ(replayed.width, recorded.width);
    ASSERT_EQ(replayed.height, recorded.height);
    // The record ends in this very frame, so the replay's bar and its "End of the recording" show at the
    // bottom; everything above them is the recorded frame, pixel for pixel.
    int differing = 0;
    for (int y = 0; y < OverlayTop; ++y) {
        for (int x = 0; x < recorded.width; ++x) {
            const auto a = recorded.At(x, y);
            const auto b = replayed.At(x, y);
            differing += a.r != b.r || a.g != b.g || a.b != b.b ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0);
}

TEST_F(RecordReplay, AClientKilledMidMatchLeavesARecordThatReplaysUpToTheKill) {
    ASSERT_NE(killedRun.exitCode, -1) << "the client never reached turn 1:\n" << Dump(killedRun.lines);
    EXPECT_EQ(killedRun.exitCode, 128 + SIGKILL);
    const Outcome replay = Replay(dir / "killed.rec", "killed-replay");
    EXPECT_EQ(replay.exitCode, 0) << Dump(replay.lines);
    const std::vector<std::string> recorded = PlayLines(killedRun.lines);
    const std::vector<std::string> replayed = PlayLines(replay.lines);
    // What the killed client printed before it died, the replay shows too (perhaps a little more: the
    // record may hold frames the client had not printed yet).
    ASSERT_GE(replayed.size(), recorded.size()) << Dump(replay.lines);
    EXPECT_EQ(
        std::vector<std::string>(replayed.begin(), replayed.begin() + static_cast<long>(recorded.size())),
        recorded);
    EXPECT_EQ(std::count_if(replay.lines.begin(), replay.lines.end(),
                            [](const OutputLine& line) { return line.text == "[play] replay ended"; }),
              1)
        << Dump(replay.lines);
}

// The skip, in the game itself: the right arrow in turn 1's decision phase runs the record fast until
// turn 2's decision phase arrives, passing through everything in between (the [play] lines of turn 1's
// lock and action phases) in far fewer frames than the turn lasts at 1x; then the turn change plays at
// 1x and turn 2's decision phase is on the screen before anything of its lock round.
TEST_F(RecordReplay, TheRightArrowSkipsToTheNextTurnsDecision) {
    constexpr double Step = 1.0 / 60.0;
    fs::create_directories(dir / "skip");
    engine::EngineConfig config;
    config.fixedStep = Step;
    config.settingsDir = (dir / "skip").string();
    config.seed = 5;
    auto engine = std::make_unique<engine::Engine>(config);
    std::ostringstream report;
    Korvadel::GameSessionOptions options;
    options.headless = true;
    options.paced = false;
    options.report = &report;
    options.replayPath = (dir / "whole.rec").string();
    auto session = std::make_unique<Korvadel::GameSession>(options);
    engine::SceneManager::LoadScene(session->Start());
    auto& roomReference = session->assets().roomReference;
    auto atDecisionOf = [&](int turn) {
        const auto* controller = engine::FindObjectOfType<Korvadel::GameController>();
        return roomReference.room != nullptr && roomReference.room->State().matchState.turnNumber == turn &&
               roomReference.room->State().matchState.turnState == "DECISION" && controller != nullptr &&
               !controller->isChangingTurn;
    };
    int frames = 0;
    for (; frames < 20000 && !atDecisionOf(1); ++frames) {
        engine->RunFrame();
    }
    ASSERT_TRUE(atDecisionOf(1)) << report.str();
    const std::string before = report.str();
    const double recordedAt = session->assets().replay->Now();

    platform::InputEvent right;
    right.kind = platform::InputEvent::Kind::KeyDown;
    right.key = platform::KeyRight;
    engine::Input::Inject(right);
    engine->RunFrame();
    EXPECT_TRUE(session->assets().replay->Skipping());
    int skipFrames = 1;
    for (; skipFrames < 20000 && session->assets().replay->Skipping(); ++skipFrames) {
        engine->RunFrame();
    }
    EXPECT_FALSE(session->assets().replay->Skipping());
    const double skipped = session->assets().replay->Now() - recordedAt;
    EXPECT_LT(skipFrames, static_cast<int>(skipped / Step / 10)) << skipped << " s of the record";
    EXPECT_EQ(engine->timeScale(), 1.0) << "back to the speed chosen before";
    // Then the turn change plays as it did, and the decision phase is shown as the player saw it.
    for (int i = 0; i < 600 && !atDecisionOf(2); ++i) {
        engine->RunFrame();
    }
    EXPECT_TRUE(atDecisionOf(2)) << report.str();
    const std::string during = report.str().substr(before.size());
    EXPECT_NE(during.find("[play] turn 1 LOCK"), std::string::npos) << during;
    EXPECT_NE(during.find("[play] turn 1 ACTION"), std::string::npos) << during;
    EXPECT_NE(during.find("[play] turn 2 DECISION"), std::string::npos) << during;
    EXPECT_EQ(during.find("[play] turn 2 LOCK"), std::string::npos) << during;
    engine.reset();
    session.reset();
}

// Damage done to a real record (the whole match's), and what the replay must say. Each damaged replay
// plays up to the damage (its "[play]" lines begin as the undamaged replay's), then names the frame
// with one message and ends with status 1, or refuses the file at once.
TEST_F(RecordReplay, ADamagedRecordReplaysUpToTheDamageAndNamesTheFrame) {
    const std::vector<std::string> original = ReadLines(dir / "whole.rec");
    ASSERT_GT(original.size(), 40u);
    // The line of the tenth state patch: its frame number is what korvadel-roomdump prints as "n".
    std::size_t patchLine = 0;
    int patches = 0;
    for (std::size_t i = 0; i + 1 < original.size(); ++i) {
        if (original[i].find("\"hex\":\"0f\"") != std::string::npos && ++patches == 10) {
            patchLine = i + 1; // the payload follows its code frame
            break;
        }
    }
    ASSERT_GT(patchLine, 0u);
    const std::size_t middle = original.size() / 2;

    struct Case {
        std::string name;
        std::function<std::vector<std::string>()> damage;
        std::string message; // a part of the one message
        long long line;      // the line it names (0: none)
        bool refused;        // the file is refused before anything plays
    };
    const std::vector<Case> cases = {
        {"truncated in the middle of a line",
         [&] {
             std::vector<std::string> lines(original.begin(),
                                            original.begin() + static_cast<long>(middle) + 1);
             lines.back().resize(lines.back().size() / 2);
             return lines;
         },
         "not a JSON object", static_cast<long long>(middle) + 1, false},
        {"a patch whose bytes are wrong",
         [&] {
             std::vector<std::string> lines = original;
             const auto hex = lines[patchLine].find("\"hex\":\"");
             lines[patchLine].replace(hex + 7, 6, "ffc1ff");
             return lines;
         },
         "the patch does not decode", static_cast<long long>(patchLine) + 1, false},
        {"a frame that is not hexadecimal",
         [&] {
             std::vector<std::string> lines = original;
             const auto hex = lines[patchLine].find("\"hex\":\"");
             lines[patchLine].replace(hex + 7, 2, "zz");
             return lines;
         },
         "\"hex\" is not hexadecimal bytes", static_cast<long long>(patchLine) + 1, false},
        {"an unknown format version",
         [&] {
             std::vector<std::string> lines = original;
             lines[0] = R"({"format":"korvadel-traffic","version":99})";
             return lines;
         },
         "format version 99, which this build cannot read", 0, true},
    };
    const std::vector<std::string> undamaged = PlayLines(wholeRun.lines);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path damaged = dir / ("damaged-" + std::to_string(&c - cases.data()) + ".rec");
        WriteLines(damaged, c.damage());
        const Outcome replay = Replay(damaged, "damaged-replay-" + std::to_string(&c - cases.data()));
        EXPECT_EQ(replay.exitCode, 1) << Dump(replay.lines);
        int messages = 0;
        std::string message;
        for (const OutputLine& line : replay.lines) {
            if (line.text.find(c.message) != std::string::npos) {
                ++messages;
                message = line.text;
            }
        }
        EXPECT_EQ(messages, 1) << Dump(replay.lines);
        const std::vector<std::string> played = PlayLines(replay.lines);
        if (c.refused) {
            EXPECT_TRUE(played.empty()) << Dump(replay.lines);
            continue;
        }
        EXPECT_TRUE(message.starts_with("[play] replay stopped: The recording is damaged at frame "))
            << message;
        EXPECT_NE(message.find("(line " + std::to_string(c.line) + ")"), std::string::npos) << message;
        ASSERT_LE(played.size(), undamaged.size()) << Dump(replay.lines);
        EXPECT_GE(played.size(), 3u) << "it played up to the damage\n" << Dump(replay.lines);
        EXPECT_EQ(played, std::vector<std::string>(undamaged.begin(),
                                                   undamaged.begin() + static_cast<long>(played.size())));
        // The frame it names is the one korvadel-roomdump numbers so.
        const auto frame = Korvadel::Testing::NumberAfter(message, "at frame ");
        ASSERT_TRUE(frame) << message;
        ChildProcess dump({KORVADEL_ROOMDUMP, "--replay", damaged.string()});
        const Outcome dumped = Finish(dump, 60s);
        bool named = false;
        for (const OutputLine& line : dumped.lines) {
            const auto json = nlohmann::json::parse(line.text, nullptr, false);
            if (!json.is_discarded() && json.value("kind", "") == "error" && json.value("n", 0LL) == *frame) {
                named = true;
            }
            if (line.text.find("line " + std::to_string(c.line) + " skipped") != std::string::npos) {
                named = true;
            }
        }
        EXPECT_TRUE(named) << "korvadel-roomdump --replay:\n" << Dump(dumped.lines);
    }
}

} // namespace
