// korvadel-roomdump: joins a room of the game's state type and prints every frame's notifications
// and the decoded state as JSON lines; records raw traffic and replays it offline.
//
//   korvadel-roomdump HOST:PORT ROOM [--options JSON] [--record FILE]
//   korvadel-roomdump --replay FILE
#include "RoomDump.h"

#include "net/FileClientIdStore.h"

#include <CLI/CLI.hpp>

#include <atomic>
#include <csignal>
#include <iostream>

namespace {

// Set by the signal handler and polled by RunLive, which then leaves the room with consent instead
// of dying in mid-session.
std::atomic<bool> interrupted{false};

// Does no more than store the flag, as very little else is allowed inside a signal handler.
void OnSignal(int) {
    interrupted = true;
}

} // namespace

// Returns 2 for arguments that do not fit together or bad --options, otherwise the result of the
// chosen mode; the parser returns its own codes for what it rejects.
int main(int argc, char** argv) {
    CLI::App app{"Joins a game room and prints, for every frame received, the state notifications it raised "
                 "and the decoded state, as JSON lines."};
    roomdump::LiveSession session;
    // An empty object, so that leaving --options out passes ParseJoinOptions and sets nothing.
    std::string optionsText = "{}";
    std::string replayPath;
    // Set before parsing, so --id-file replaces it only when given.
    session.idFile = net::FileClientIdStore::DefaultPath("roomdump-client-id").string();
    bool freshId = false;
    app.add_option("server", session.server, "HOST:PORT of the game server");
    app.add_option("room", session.room, "room type to join (its state must be GlobalState)");
    app.add_option("--options", optionsText,
                   "join options as a JSON object, e.g. {\"name\":\"Ana\",\"avatar\":3}");
    app.add_option("--record", session.recordPath,
                   "also save every raw frame (direction, time, bytes) to FILE");
    app.add_option("--replay", replayPath, "print the lines of a recorded session instead of connecting");
    app.add_option("--id-file", session.idFile, "where the client id is kept between runs");
    app.add_flag("--new-id", freshId, "ask the server for a new client id and keep none");
    // The parser fills plain numbers, which start from LiveSession's defaults and are turned back
    // into durations after parsing.
    long long idleMs = session.idleTimeout.count();
    long long joinMs = session.joinTimeout.count();
    app.add_option("--idle-timeout", idleMs, "ms a socket may receive nothing before it counts as lost")
        ->check(CLI::Range(100LL, 3600000LL));
    app.add_option("--join-timeout", joinMs, "ms the server may take to answer the join")
        ->check(CLI::Range(100LL, 3600000LL));
    // Zero means no stall check. It lies outside the accepted range, but the range is checked only
    // for a value that is given.
    long long stallMs = 0;
    app.add_option("--stall-timeout", stallMs,
                   "ms the joined room may send nothing (pongs do not count) before the match counts as "
                   "stalled (default: never)")
        ->check(CLI::Range(100LL, 3600000LL));
    // This macro returns from main on a parse error or --help, so nothing below runs then.
    CLI11_PARSE(app, argc, argv);
    session.stallTimeout = std::chrono::milliseconds(stallMs);
    session.idleTimeout = std::chrono::milliseconds(idleMs);
    session.joinTimeout = std::chrono::milliseconds(joinMs);

    try {
        if (!replayPath.empty()) {
            // Positionals fill in order, so a room cannot be given without a server and testing
            // the server covers both.
            if (!session.server.empty() || !session.recordPath.empty()) {
                std::cerr << "korvadel-roomdump: --replay takes no server, room or --record\n";
                return 2;
            }
            return roomdump::RunReplay(replayPath, std::cout, std::cerr);
        }
        // Checked here rather than marked as required in the parser, because --replay needs
        // neither.
        if (session.server.empty() || session.room.empty()) {
            std::cerr << app.help();
            return 2;
        }
        std::string error;
        if (!roomdump::ParseJoinOptions(optionsText, session.options, error)) {
            std::cerr << "korvadel-roomdump: " << error << "\n";
            return 2;
        }
        // Applied after parsing, so --new-id wins over --id-file wherever the two stand.
        if (freshId) {
            session.idFile.clear();
        }
        // Installed for live sessions only; a replay never polls the flag and keeps the default
        // behaviour, where Ctrl+C ends it.
        std::signal(SIGINT, OnSignal);
        std::signal(SIGTERM, OnSignal);
        return roomdump::RunLive(session, std::cout, std::cerr, interrupted);
    } catch (const std::exception& e) {
        std::cerr << "korvadel-roomdump: " << e.what() << "\n";
        return 1;
    }
}
