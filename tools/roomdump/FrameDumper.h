// Turns a room's incoming traffic into korvadel-roomdump's output lines, live or from a record.
#pragma once

#include "GlobalState.h"
#include "StateJson.h"

#include "net/FrameParser.h"
#include "net/TrafficEvent.h"
#include "net/schema/StateDecoder.h"

#include <ostream>
#include <vector>

namespace roomdump {

// Decodes the frames itself (the same parser and decoder the room uses, with the same rules:
// nothing is decoded before a matching schema handshake, no patch before the full state), so a
// replayed record prints exactly what the live session printed. One line per message received:
//   {"n": frame number, "socket": ..., "kind": "state" | "patch", "notifications": [...], "state": {...}}
//   {"n", "socket", "kind": "message", "value": ...}
//   {"n", "socket", "kind": "userId" | "seat" | "join" | "leaveRequest" | "roomList", ...}
//   {"n", "socket", "kind": "error", "message": ...}
//   {"socket", "kind": "open" | "close", "code"?}
// Outgoing frames print nothing.
class FrameDumper {
public:
    explicit FrameDumper(std::ostream& out);

    void Handle(const net::TrafficEvent& event);

    int ErrorCount() const { return _errors; }
    const GlobalState& State() const { return _state; }

private:
    void HandleFrame(net::TrafficEvent::Socket socket, std::span<const std::uint8_t> frame);
    void Print(const Json& line);
    void PrintError(const char* socket, const std::string& message);

    std::ostream& _out;
    net::FrameParser _matchmakingParser;
    net::FrameParser _roomParser;
    GlobalState _state;
    net::schema::StateDecoder _decoder;
    std::vector<Json> _notifications;
    FrameContext _context; // the state before the frame being applied
    bool _handshakeChecked = false;
    bool _mismatch = false;
    bool _hasState = false;
    long long _frames = 0;
    int _errors = 0;
};

} // namespace roomdump
