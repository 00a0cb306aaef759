// Writing and reading the traffic record.
#include "TrafficRecord.h"

#include <nlohmann/json.hpp>

#include <chrono>

namespace net {

using Json = nlohmann::ordered_json;

namespace {

// Writes two digits for every byte, leading zero included (0x0c gives "0c"), since Unhex reads the
// text in pairs.
std::string Hex(std::span<const std::uint8_t> bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 0x0f];
    }
    return out;
}

// Accepts upper case too, although Hex writes lower case. After a false return out may hold the
// bytes decoded before the bad digit, so callers must discard it. Empty text succeeds with no
// bytes.
bool Unhex(const std::string& hex, std::vector<std::uint8_t>& out) {
    if (hex.size() % 2 != 0) {
        return false;
    }
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        if (c >= 'A' && c <= 'F') {
            return c - 'A' + 10;
        }
        return -1;
    };
    out.clear();
    out.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = nibble(hex[i]);
        const int low = nibble(hex[i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        // "91" gives high 9 and low 1: 9 << 4 is 144, and with 1 it makes 0x91.
        out.push_back(static_cast<std::uint8_t>(high << 4 | low));
    }
    return true;
}

const char* KindName(TransportEvent::Kind kind) {
    switch (kind) {
    case TransportEvent::Kind::Open:
        return "open";
    case TransportEvent::Kind::Frame:
        return "frame";
    case TransportEvent::Kind::Error:
        return "error";
    case TransportEvent::Kind::Close:
        return "close";
    }
    // Reached only by a value outside the enumerators; the switch has no default.
    return "frame";
}

// Compact, with invalid UTF-8 (an error text from the socket) replaced rather than refused.
std::string Line(const Json& json) {
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace

// Opens the file, discarding earlier content, and writes the header line that TrafficReader
// checks. If the file cannot be opened, nothing is thrown: the stream stays in a failed state and
// Write returns without doing anything.
TrafficWriter::TrafficWriter(const std::string& path, Clock clock)
    : _out(path, std::ios::binary | std::ios::trunc), _clock(std::move(clock)) {
    if (!_clock) {
        // The start time is captured when the lambda is made, so times count in seconds from the
        // writer's construction. The steady clock keeps them from jumping when the system time is
        // changed.
        _clock = [start = std::chrono::steady_clock::now()] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
    }
    if (_out) {
        _out << Line(Json{{"format", TrafficFormatName}, {"version", TrafficFormatVersion}}) << '\n';
        _out.flush();
    }
}

void TrafficWriter::Write(const TrafficEvent& event) {
    if (!_out) {
        return;
    }
    const double seconds = _clock();
    Json line = Json::object();
    // Cuts the time to whole milliseconds, without rounding: 1.2349 s becomes 1234.9, then 1234,
    // then 1.234.
    line["t"] = static_cast<double>(static_cast<long long>(seconds * 1000.0)) / 1000.0;
    line["socket"] = event.socket == TrafficEvent::Socket::Room ? "room" : "matchmaking";
    if (event.socket == TrafficEvent::Socket::Room) {
        line["room"] = std::string(event.roomName);
    }
    line["dir"] = event.outgoing ? "out" : "in";
    line["event"] = KindName(event.kind);
    if (event.kind == TransportEvent::Kind::Frame) {
        line["hex"] = Hex(event.bytes);
    }
    if (event.kind == TransportEvent::Kind::Close) {
        line["code"] = event.code;
    }
    // An absent key and an empty text read back the same, because ParseRecordLine turns a missing
    // string into an empty one.
    if (!event.text.empty()) {
        line["text"] = std::string(event.text);
    }
    _out << Line(line) << '\n';
    // Flushing each line hands it to the system at once, so a crash of the process loses no event
    // already written.
    _out.flush();
    ++_written;
}

// The event's bytes, text and room name are views of this record's own members. Moving or copying
// the record can leave them pointing at the old object, short strings above all, so Bind must run
// again on the new one.
void RecordedEvent::Bind() {
    event.bytes = bytes;
    event.text = text;
    event.roomName = roomName;
}

// Turns one line into an event, or returns nullopt with the reason in error. It throws nothing for
// malformed JSON: parsing runs with exceptions off and yields a discarded value instead.
std::optional<RecordedEvent> ParseRecordLine(const std::string& line, std::string& error) {
    Json json = Json::parse(line, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    // A missing key and a value of another type both give an empty string, which the checks of
    // socket, dir and event below then reject like any unknown word.
    auto text = [&json](const char* key) -> std::string {
        auto it = json.find(key);
        return it != json.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    RecordedEvent recorded;
    const std::string socket = text("socket");
    if (socket == "room") {
        recorded.event.socket = TrafficEvent::Socket::Room;
    } else if (socket != "matchmaking") {
        error = "\"socket\" is neither \"matchmaking\" nor \"room\"";
        return std::nullopt;
    }
    const std::string dir = text("dir");
    if (dir != "in" && dir != "out") {
        error = "\"dir\" is neither \"in\" nor \"out\"";
        return std::nullopt;
    }
    recorded.event.outgoing = dir == "out";
    const std::string kind = text("event");
    if (kind == "open") {
        recorded.event.kind = TransportEvent::Kind::Open;
    } else if (kind == "frame") {
        recorded.event.kind = TransportEvent::Kind::Frame;
        if (!Unhex(text("hex"), recorded.bytes)) {
            error = "\"hex\" is not hexadecimal bytes";
            return std::nullopt;
        }
    } else if (kind == "error") {
        recorded.event.kind = TransportEvent::Kind::Error;
    } else if (kind == "close") {
        recorded.event.kind = TransportEvent::Kind::Close;
        auto code = json.find("code");
        // The type is tested first because get<int>() throws on a value that is not a number.
        if (code == json.end() || !code->is_number_integer()) {
            error = "a close without an integer \"code\"";
            return std::nullopt;
        }
        recorded.event.code = code->get<int>();
    } else {
        error = "unknown \"event\" \"" + kind + "\"";
        return std::nullopt;
    }
    recorded.text = text("text");
    recorded.roomName = text("room");
    // The time is optional: without a numeric "t" the record keeps its default seconds.
    if (auto t = json.find("t"); t != json.end() && t->is_number()) {
        recorded.seconds = t->get<double>();
    }
    recorded.Bind();
    return recorded;
}

// Reads up to the first non-empty line and decides by it: a matching header sets the version, a
// foreign format or version sets _error, and a line without "format" is kept for Next(). A file
// with no such line leaves no error, and Next() reports its end.
TrafficReader::TrafficReader(const std::string& path) : _in(path, std::ios::binary) {
    if (!_in) {
        _error = "cannot read " + path;
        return;
    }
    std::string line;
    while (std::getline(_in, line)) {
        // Blank lines count as well, so reported numbers match those in a text editor.
        ++_line;
        if (line.empty()) {
            continue;
        }
        Json json = Json::parse(line, nullptr, false);
        const auto format = json.is_object() ? json.find("format") : json.end();
        // A line that is not valid JSON also takes this way, so Next() reports it as Damaged and
        // the lines after it can still be read.
        if (json.is_discarded() || !json.is_object() || format == json.end()) {
            _pending = std::move(line); // an event line of a record written before the header
            _pendingLine = _line;
            return;
        }
        if (!format->is_string() || format->get<std::string>() != TrafficFormatName) {
            _error = path + " is not a traffic record (format " + format->dump() + ")";
            return;
        }
        const auto version = json.find("version");
        if (version == json.end() || !version->is_number_integer() ||
            version->get<long long>() != TrafficFormatVersion) {
            _error = path + " is a traffic record of format version " +
                     (version == json.end() ? std::string("(none)") : version->dump()) +
                     ", which this build cannot read (it reads version " +
                     std::to_string(TrafficFormatVersion) + ")";
            return;
        }
        _version = TrafficFormatVersion;
        return;
    }
}

// Returns one entry per call. A damaged line yields its own entry with number and error, and the
// next call goes on behind it. A default Entry comes back at the end of the file or when the
// reader is not Ok.
TrafficReader::Entry TrafficReader::Next() {
    Entry entry;
    if (!Ok()) {
        return entry;
    }
    std::string line;
    long long number = 0;
    if (_pending) {
        // The line the constructor read ahead goes first, under its own number, because the stream
        // has already moved past it.
        line = std::move(*_pending);
        _pending.reset();
        number = _pendingLine;
    } else {
        while (std::getline(_in, line)) {
            ++_line;
            if (!line.empty()) {
                number = _line;
                break;
            }
        }
        // _line is incremented before it is copied, so number is still 0 only if the loop found no
        // non-empty line.
        if (number == 0) {
            return entry; // the end
        }
    }
    entry.line = number;
    auto recorded = ParseRecordLine(line, entry.error);
    if (!recorded) {
        entry.kind = Entry::Kind::Damaged;
        return entry;
    }
    entry.kind = Entry::Kind::Event;
    entry.recorded = std::move(*recorded);
    // The move put the strings into entry.recorded, so the views have to be pointed at their new
    // place.
    entry.recorded.Bind();
    return entry;
}

} // namespace net
