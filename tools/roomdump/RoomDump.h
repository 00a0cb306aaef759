// korvadel-roomdump's two modes: a live session against a server, and the replay of a record.
#pragma once

#include "net/JoinOptions.h"

#include <atomic>
#include <ostream>
#include <string>

namespace roomdump {

struct LiveSession {
    std::string server;       // "HOST:PORT" (or "ws://HOST:PORT")
    std::string room;         // room type; its state must be GlobalState
    net::JoinOptions options; // join options
    std::string recordPath;   // when not empty: every raw socket event is saved here
    std::string idFile;       // when not empty: where the client id is kept between runs
};

// Joins and prints FrameDumper lines to `out` until the room is left (by the server, or with
// consent once `stop` becomes true). Diagnostics go to `err`. Returns 0, or 1 when the connection
// or the join failed.
int RunLive(const LiveSession& session, std::ostream& out, std::ostream& err, const std::atomic<bool>& stop);

// Prints the lines of a recorded session: the same lines the live session printed. Malformed
// record lines are reported to `err` and skipped. Returns 1 when the file cannot be read.
int RunReplay(const std::string& recordPath, std::ostream& out, std::ostream& err);

// Reads --options: a JSON object of text, number and boolean values.
bool ParseJoinOptions(const std::string& text, net::JoinOptions& options, std::string& error);

} // namespace roomdump
