// korvadel-roomdump's two modes: a live session against a server, and the replay of a record.
#pragma once

#include "net/JoinOptions.h"

#include <atomic>
#include <chrono>
#include <ostream>
#include <string>

namespace roomdump {

struct LiveSession {
    std::string server;                           // "HOST:PORT" (or "ws://HOST:PORT")
    std::string room;                             // room type; its state must be GlobalState
    net::JoinOptions options;                     // join options
    std::string recordPath;                       // when not empty: every raw socket event is saved here
    std::string idFile;                           // when not empty: where the client id is kept between runs
    std::chrono::milliseconds idleTimeout{10000}; // a socket that receives nothing this long is lost
    std::chrono::milliseconds joinTimeout{15000}; // how long the server may take to answer the join
    // > 0: a joined room that sends no frame this long (pongs do not count) has stalled: the session fails
    std::chrono::milliseconds stallTimeout{0};
};

// Joins and prints FrameDumper lines to `out` until the room is left (by the server, or with
// consent once `stop` becomes true). Diagnostics go to `err`, one line per failure with its reason.
// Returns 0 when the room closed normally (the server closed it, or it was left with consent), and
// 1 after any failure: the connection or the join failed, the server broke the protocol (a frame
// that did not parse or decode), the connection was lost or stopped answering, or the room stalled.
int RunLive(const LiveSession& session, std::ostream& out, std::ostream& err, const std::atomic<bool>& stop);

// Prints the lines of a recorded session: the same lines the live session printed. Malformed
// record lines are reported to `err` and skipped. Returns 1 when the file cannot be read.
int RunReplay(const std::string& recordPath, std::ostream& out, std::ostream& err);

// Reads --options: a JSON object of text, number and boolean values.
bool ParseJoinOptions(const std::string& text, net::JoinOptions& options, std::string& error);

} // namespace roomdump
