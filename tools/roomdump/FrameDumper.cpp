// Decoding and printing of a room session's frames.
#include "FrameDumper.h"

namespace roomdump {

using Kind = net::ServerMessage::Kind;

namespace {
const char* SocketName(net::TrafficEvent::Socket socket) {
    return socket == net::TrafficEvent::Socket::Room ? "room" : "matchmaking";
}
} // namespace

FrameDumper::FrameDumper(std::ostream& out) : _out(out), _decoder(_state) {
    _decoder.SetObserver([this](const net::schema::Notification& n) {
        _notifications.push_back(NotificationToJson(n, _context));
    });
}

// Flushed line by line, so a program reading the output through a pipe gets each message as it
// arrives.
void FrameDumper::Print(const Json& line) {
    _out << Line(line) << '\n' << std::flush;
}

// The line carries the current frame count, so an error raised by the transport shows the number
// of the last frame received, or 0 if there was none. RunLive reads the count kept here to decide
// its exit code.
void FrameDumper::PrintError(const char* socket, const std::string& message) {
    ++_errors;
    Print(Json{{"n", _frames}, {"socket", socket}, {"kind", "error"}, {"message", message}});
}

void FrameDumper::Handle(const net::TrafficEvent& event) {
    if (event.outgoing) {
        return;
    }
    const char* socket = SocketName(event.socket);
    switch (event.kind) {
    case net::TransportEvent::Kind::Open:
        Print(Json{{"socket", socket}, {"kind", "open"}});
        return;
    case net::TransportEvent::Kind::Frame:
        // One counter serves both sockets and moves before the frame is parsed, so the first frame
        // is 1. Code frames take a number as well but print nothing, which leaves gaps in "n".
        ++_frames;
        HandleFrame(event.socket, event.bytes);
        return;
    case net::TransportEvent::Kind::Error:
        PrintError(socket, std::string(event.text));
        return;
    case net::TransportEvent::Kind::Close:
        Print(Json{{"socket", socket}, {"kind", "close"}, {"code", event.code}});
        return;
    }
}

void FrameDumper::HandleFrame(net::TrafficEvent::Socket socket, std::span<const std::uint8_t> frame) {
    const bool room = socket == net::TrafficEvent::Socket::Room;
    const char* name = SocketName(socket);
    // Each socket has its own parser because a message may be split into a code frame and a
    // payload frame. Frames of the two sockets can interleave, and a shared parser would pair a
    // code with the wrong payload.
    net::ServerMessage message = (room ? _roomParser : _matchmakingParser).Parse(frame);
    Json line = {{"n", _frames}, {"socket", name}};
    // Cases that break add to line and reach the Print at the end; cases that return have printed
    // an error line instead, or nothing.
    switch (message.kind) {
    case Kind::None:
        return; // a code frame: the line comes with its payload
    case Kind::Error:
        PrintError(name, message.text);
        return;
    case Kind::UserId:
        line["kind"] = "userId";
        line["id"] = message.text;
        break;
    case Kind::JoinReply:
        line["kind"] = "seat";
        line["requestId"] = message.requestId;
        line["roomId"] = message.roomId;
        line["processId"] = message.processId;
        break;
    case Kind::JoinError:
        PrintError(name, "join refused: " + message.text);
        return;
    case Kind::LeaveRoom:
        line["kind"] = "leaveRequest";
        break;
    case Kind::RoomList:
        line["kind"] = "roomList";
        break;
    case Kind::JoinRoom: {
        line["kind"] = "join";
        line["sessionId"] = message.text;
        line["serializer"] = message.serializerId;
        if (message.serializerId != "schema") {
            // Never reset, so one mismatch makes every later state and patch of the session an
            // error line.
            _mismatch = true;
            PrintError(name, "serializer \"" + message.serializerId + "\" is not \"schema\"");
            return;
        }
        // Without a handshake payload the join line is still printed, but _handshakeChecked stays
        // as it was, so on a first join the states that follow are refused.
        if (!message.payload.empty()) {
            if (auto error = _decoder.CheckHandshake(message.payload)) {
                _mismatch = true;
                PrintError(name, "the room's state does not match GlobalState: " + error.Message());
                return;
            }
            _handshakeChecked = true;
        }
        break;
    }
    case Kind::RoomData: {
        std::string error;
        auto value = net::Value::Decode(message.payload, error);
        if (!value) {
            PrintError(name, "room message: " + error);
            return;
        }
        line["kind"] = "message";
        line["value"] = ValueToJson(*value);
        break;
    }
    case Kind::RoomState:
    case Kind::RoomStatePatch: {
        const bool full = message.kind == Kind::RoomState;
        if (!_handshakeChecked || _mismatch) {
            PrintError(name,
                       std::string(full ? "state" : "patch") + " not decoded: no matching schema handshake");
            return;
        }
        if (!full && !_hasState) {
            PrintError(name, "patch before the full state: not decoded");
            return;
        }
        // An apply that fails returns below without emptying the list, so leftovers of that frame
        // would otherwise be printed with this one.
        _notifications.clear();
        auto error = full ? _decoder.ApplyState(message.payload) : _decoder.ApplyPatch(message.payload);
        if (error) {
            PrintError(name, std::string(full ? "state" : "patch") + " not applied: " + error.Message());
            return;
        }
        _hasState = true;
        line["kind"] = full ? "state" : "patch";
        Json notes = Json::array();
        for (auto& n : _notifications) {
            notes.push_back(std::move(n));
        }
        _notifications.clear();
        line["notifications"] = std::move(notes);
        line["state"] = StateToJson(_state);
        // Updated last, and only after a successful apply. If frame 6 printed a state and frame 7
        // is a patch, the notifications of 7 are compared with the state of 6; if 7 fails, the
        // next frame is still compared with 6.
        _context.before = line["state"];
        break;
    }
    }
    Print(std::move(line));
}

} // namespace roomdump
