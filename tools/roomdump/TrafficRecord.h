// The --record file of korvadel-roomdump: every raw socket event, one JSON line each, for --replay.
#pragma once

#include "net/TrafficEvent.h"

#include <chrono>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace roomdump {

// A line is {"t": seconds since the start, "socket": "matchmaking" | "room", "dir": "in" | "out",
// "event": "open" | "frame" | "error" | "close", "hex": frame bytes, "code": close code,
// "text": error or close reason}; fields that do not apply are left out.
class TrafficWriter {
public:
    explicit TrafficWriter(const std::string& path); // check Ok() after
    bool Ok() const { return static_cast<bool>(_out); }
    void Write(const net::TrafficEvent& event); // flushed at once: a crash keeps what came before

private:
    std::ofstream _out;
    std::chrono::steady_clock::time_point _start = std::chrono::steady_clock::now();
};

// One event read back; `bytes`, `text` and `roomName` own what the TrafficEvent view points to.
struct RecordedEvent {
    net::TrafficEvent event;
    std::vector<std::uint8_t> bytes;
    std::string text;
    std::string roomName;
    double seconds = 0.0;

    // Points `event`'s views at this object's own storage (call after copying or moving it).
    void Bind();
};

// Parses one line; on failure returns nothing and sets `error`.
std::optional<RecordedEvent> ParseRecordLine(const std::string& line, std::string& error);

} // namespace roomdump
