// The traffic record: every raw socket event of a client, one JSON line each, written by
// korvadel-roomdump --record and korvadel --record and read back by both tools' --replay.
#pragma once

#include "TrafficEvent.h"

#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace net {

// The first line names the format and its version:
//   {"format": "korvadel-traffic", "version": 1}
// Files written before the header existed start with an event line and are read as version 1.
// Each further line is {"t": seconds since the start, "socket": "matchmaking" | "room",
// "room": room type (room socket), "dir": "in" | "out", "event": "open" | "frame" | "error" | "close",
// "hex": frame bytes, "code": close code, "text": error or close reason}; fields that do not apply are
// left out.
inline constexpr const char* TrafficFormatName = "korvadel-traffic";
inline constexpr int TrafficFormatVersion = 1;

class TrafficWriter {
public:
    // Seconds since the record began; the default counts the steady clock from construction.
    using Clock = std::function<double()>;

    explicit TrafficWriter(const std::string& path, Clock clock = {}); // check Ok() after
    bool Ok() const { return static_cast<bool>(_out); }
    void Write(const TrafficEvent& event); // flushed at once: a crash keeps what came before
    long long EventsWritten() const { return _written; }

private:
    std::ofstream _out;
    Clock _clock;
    long long _written = 0;
};

// One event read back; `bytes`, `text` and `roomName` own what the TrafficEvent view points to.
struct RecordedEvent {
    TrafficEvent event;
    std::vector<std::uint8_t> bytes;
    std::string text;
    std::string roomName;
    double seconds = 0.0;

    // Points `event`'s views at this object's own storage (call after copying or moving it).
    void Bind();
};

// Parses one event line; on failure returns nothing and sets `error`.
std::optional<RecordedEvent> ParseRecordLine(const std::string& line, std::string& error);

// Reads a record line by line. A header of another format or an unknown version makes the whole file
// unreadable (Ok() false, Error() says why); a line that does not parse is returned as damaged, with
// its line number, and reading may go on after it.
class TrafficReader {
public:
    struct Entry {
        enum class Kind { Event, Damaged, End };
        Kind kind = Kind::End;
        RecordedEvent recorded; // Event
        std::string error;      // Damaged: why the line does not parse
        long long line = 0;     // Event, Damaged: the line number in the file (from 1)
    };

    explicit TrafficReader(const std::string& path);
    bool Ok() const { return _error.empty(); }
    const std::string& Error() const { return _error; }
    int Version() const { return _version; }

    // The next event (empty lines are skipped), a damaged line, or the end of the file. Call
    // entry.recorded.Bind() once the entry is where it stays.
    Entry Next();

private:
    std::ifstream _in;
    std::string _error;
    int _version = TrafficFormatVersion;
    long long _line = 0;
    std::optional<std::string> _pending; // the first line, when it is an event and not a header
    long long _pendingLine = 0;
};

} // namespace net
