// Writing and reading the traffic record.
#include "TrafficRecord.h"

#include "StateJson.h"

#include <cstdio>

namespace roomdump {

namespace {

// Turns socket events into JSON text lines and such lines back into events. Write picks fields by
// the event's socket and kind, passes frame bytes through Hex and flushes the line;
// ParseRecordLine checks the same fields in turn, undoes the hex with Unhex and calls Bind so the
// event's views refer to the strings and bytes it has just filled. The two directions share the
// key names and the words from KindName, so a change to either must be made in both.
std::string Hex(std::span<const std::uint8_t> bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        // High nibble first, the order Unhex expects: 0x3c gives "3" and then "c".
        out += digits[b >> 4];
        out += digits[b & 0x0f];
    }
    return out;
}

bool Unhex(const std::string& hex, std::vector<std::uint8_t>& out) {
    // An odd length would leave half a byte and make hex[i + 1] step past the last digit. An empty
    // string passes and gives no bytes.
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
        // On a bad digit, out keeps the bytes decoded so far, so callers must use it only after a
        // true result.
        if (high < 0 || low < 0) {
            return false;
        }
        // The shift binds tighter than the OR: "3c" gives 3 << 4 | 12, which is 60.
        out.push_back(static_cast<std::uint8_t>(high << 4 | low));
    }
    return true;
}

const char* KindName(net::TransportEvent::Kind kind) {
    switch (kind) {
    case net::TransportEvent::Kind::Open:
        return "open";
    case net::TransportEvent::Kind::Frame:
        return "frame";
    case net::TransportEvent::Kind::Error:
        return "error";
    case net::TransportEvent::Kind::Close:
        return "close";
    }
    // Reached only by a value outside the four enumerators, since each case returns.
    return "frame";
}

} // namespace

TrafficWriter::TrafficWriter(const std::string& path) : _out(path, std::ios::binary | std::ios::trunc) {}

void TrafficWriter::Write(const net::TrafficEvent& event) {
    // Once the stream has failed, at opening or in a later write, events are dropped silently;
    // Ok() is how a caller finds out.
    if (!_out) {
        return;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - _start).count();
    Json line = Json::object();
    // Cuts to whole milliseconds by truncation, not rounding: 1.2349 s becomes 1234 and is written
    // as 1.234.
    line["t"] = static_cast<double>(static_cast<long long>(seconds * 1000.0)) / 1000.0;
    line["socket"] = event.socket == net::TrafficEvent::Socket::Room ? "room" : "matchmaking";
    if (event.socket == net::TrafficEvent::Socket::Room) {
        line["room"] = std::string(event.roomName);
    }
    line["dir"] = event.outgoing ? "out" : "in";
    line["event"] = KindName(event.kind);
    // A frame without bytes still gets "hex", as an empty string.
    if (event.kind == net::TransportEvent::Kind::Frame) {
        line["hex"] = Hex(event.bytes);
    }
    if (event.kind == net::TransportEvent::Kind::Close) {
        line["code"] = event.code;
    }
    if (!event.text.empty()) {
        line["text"] = std::string(event.text);
    }
    _out << Line(line) << '\n';
    _out.flush();
}

void RecordedEvent::Bind() {
    event.bytes = bytes;
    event.text = text;
    event.roomName = roomName;
}

std::optional<RecordedEvent> ParseRecordLine(const std::string& line, std::string& error) {
    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // check turns into an ordinary error.
    Json json = Json::parse(line, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    // A missing key and a value that isn't a string both read as empty, which suits optional
    // fields; the required ones fail the comparisons below.
    auto text = [&json](const char* key) -> std::string {
        auto it = json.find(key);
        return it != json.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    RecordedEvent recorded;
    const std::string socket = text("socket");
    // Only "room" assigns the socket; "matchmaking" keeps the value the event starts with, so this
    // depends on that initial value.
    if (socket == "room") {
        recorded.event.socket = net::TrafficEvent::Socket::Room;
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
        recorded.event.kind = net::TransportEvent::Kind::Open;
    } else if (kind == "frame") {
        recorded.event.kind = net::TransportEvent::Kind::Frame;
        if (!Unhex(text("hex"), recorded.bytes)) {
            error = "\"hex\" is not hexadecimal bytes";
            return std::nullopt;
        }
    } else if (kind == "error") {
        recorded.event.kind = net::TransportEvent::Kind::Error;
    } else if (kind == "close") {
        recorded.event.kind = net::TransportEvent::Kind::Close;
        auto code = json.find("code");
        // The number must be written as an integer: 1000 is accepted, 1000.0 and "1000" are not.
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
    // The time is optional: without a numeric "t", seconds stays 0.0 and the line is still
    // accepted.
    if (auto t = json.find("t"); t != json.end() && t->is_number()) {
        recorded.seconds = t->get<double>();
    }
    recorded.Bind();
    return recorded;
}

} // namespace roomdump
