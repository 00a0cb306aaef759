// The room socket: seat reservation, connect, JOIN_ROOM and handshake, state frames, leave.
#include "RoomBase.h"

#include "Client.h"
#include "ProtocolCode.h"

#include <algorithm>

namespace net {

namespace {

// Room and process ids go into the room socket's path: only the server's id alphabet is accepted.
bool IsPathSegment(const std::string& text) {
    // all_of is true for an empty range, so emptiness is tested separately. An id such as "a/b" or
    // "a?b" would change the structure of the URL and is rejected.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-';
    });
}

constexpr std::chrono::milliseconds ConsentedLeaveGrace{3000};

} // namespace

RoomBase::RoomBase(Client& client, std::string name, JoinOptions options)
    : _client(client), _name(std::move(name)), _options(std::move(options)) {}

RoomBase::~RoomBase() = default;

void RoomBase::Error(const std::string& message) {
    OnError.Invoke(message);
}

void RoomBase::SeatReserved(const std::string& roomId, const std::string& processId) {
    if (_stage != Stage::Requested) {
        return; // left while the request was in flight: the server drops the unused seat
    }
    if (!IsPathSegment(roomId) || (!processId.empty() && !IsPathSegment(processId))) {
        // The stage must still be Requested here, because JoinRefused ignores a call in any other
        // stage.
        JoinRefused("the server reserved a seat with a malformed room or process id");
        return;
    }
    // Ids and stage are set before the callback, so a listener may call Connect() directly from
    // OnReadyToConnect.
    _id = roomId;
    _processId = processId;
    _stage = Stage::Reserved;
    OnReadyToConnect.Invoke();
}

void RoomBase::JoinRefused(const std::string& message) {
    if (_stage != Stage::Requested) {
        return;
    }
    _stage = Stage::Refused;
    _connect.Fail(message);
    Error(message);
}

// Only the Reserved stage goes on to open a socket, and it moves to Connecting first, so a
// repeated call returns the same operation without a second transport.
ConnectOperation& RoomBase::Connect() {
    if (_stage == Stage::Requested) {
        _connect.Fail("no seat has been reserved in room \"" + _name + "\" yet");
        return _connect;
    }
    if (_stage != Stage::Reserved) {
        if (_stage == Stage::Left) { // a refused join keeps the refusal as the operation's error
            _connect.Fail("the room has been left");
        }
        return _connect;
    }
    if (_client.Id().empty()) {
        _connect.Fail("the server has not assigned a client id");
        return _connect;
    }
    _stage = Stage::Connecting;
    // colyseus.js order: colyseusid, every join option, requestId.
    std::string target = _client.GetEndpoint().pathPrefix;
    // With process id p1 and room id r1 the path ends in /p1/r1; without a process id it ends in
    // /r1.
    target += _processId.empty() ? "/" + _id : "/" + _processId + "/" + _id;
    target += "?colyseusid=" + JoinOptions::PercentEncode(_client.Id());
    JoinOptions query;
    for (const auto& entry : _options.Entries()) {
        // Put would replace an existing requestId in its old place, so a caller's own entry is
        // left out and the real one lands last.
        if (entry.first != "requestId") {
            // The visitor picks the Set overload by the stored type, so a text "5" stays a text
            // and an integer 5 an integer.
            std::visit([&query, &entry](const auto& v) { query.Set(entry.first, v); }, entry.second);
        }
    }
    query.Set("requestId", static_cast<std::int32_t>(_requestId));
    target += '&';
    target += query.ToQuery();

    _transport = std::make_unique<WebSocketTransport>(_client._ioThread);
    _transport->SetIdleTimeout(_client._idleTimeout);
    // Frames held back by SendFrame are handed over first, in order; from here on SendFrame passes
    // its frames straight to the transport, behind these.
    for (auto& frame : _unsent) {
        _transport->Send(std::move(frame));
    }
    _unsent.clear();
    _transport->Open(_client.GetEndpoint(), target);
    return _connect;
}

// Records the wish to leave and starts the close, but raises no OnLeave itself: that comes from
// Finish, called by ProcessEvents. The first call decides whether the leave is consented; later
// calls return at the guard.
void RoomBase::Leave(bool consented) {
    if (_left || _leaving || _leavePending) {
        return;
    }
    _consented = consented;
    if (!_transport) {
        // Stage Left makes SeatReserved and JoinRefused ignore a late reply, and the pending flag
        // has the next ProcessEvents finish the room without a socket.
        _stage = Stage::Left;
        _leavePending = true;
        _connect.Fail("the room was left before it connected");
        return;
    }
    _leaving = true;
    if (consented) {
        // A MessagePack array of one element: 0x91 is the header for length 1, and the code 12
        // packs as the single byte 0x0c.
        std::vector<std::uint8_t> leave = {0x91, static_cast<std::uint8_t>(ProtocolCode::LeaveRoom)};
        // The observer has to see the frame before the move below gives its bytes away.
        _client.ObserveOutgoing(TrafficEvent::Socket::Room, _name, leave);
        _transport->Send(std::move(leave));
        _transport->CloseAfter(ConsentedLeaveGrace, ConsentedLeaveCloseCode);
    } else {
        _transport->Close(1000);
    }
}

// Frames are observed here even if they only go to _unsent, so Connect does not report them again
// when it passes them on.
void RoomBase::SendFrame(std::vector<std::uint8_t> frame) {
    if (_left || _leaving || _leavePending) {
        return;
    }
    _client.ObserveOutgoing(TrafficEvent::Socket::Room, _name, frame);
    if (_transport) {
        _transport->Send(std::move(frame));
    } else {
        _unsent.push_back(std::move(frame));
    }
}

void RoomBase::Finish(LeaveInfo info) {
    if (_left) {
        return;
    }
    // Set before the callbacks, so a listener that calls Leave or Send during OnLeave has no
    // effect, and a second Finish returns early.
    _left = true;
    _stage = Stage::Left;
    _connect.Fail("the room connection closed (code " + std::to_string(info.code) + ")");
    OnLeave.Invoke(info);
}

void RoomBase::ProcessEvents() {
    if (_leavePending) {
        _leavePending = false;
        Finish(LeaveInfo{0, _consented});
        return;
    }
    if (!_transport || _left) {
        return;
    }
    for (TransportEvent& event : _transport->TakeEvents()) {
        // A Close event sets _left through Finish; whatever follows it in the same batch is
        // dropped.
        if (_left) {
            break;
        }
        Client::ObserveIncoming(_client, TrafficEvent::Socket::Room, _name, event);
        switch (event.kind) {
        case TransportEvent::Kind::Open:
            _connect.Complete();
            break;
        case TransportEvent::Kind::Frame:
            // Tested for each event, because a listener may call Leave() in the middle of a batch.
            // Close events still pass, as they are what leads to Finish.
            if (!_leaving) {
                HandleFrame(event.bytes);
            }
            break;
        case TransportEvent::Kind::Error:
            _connect.Fail(event.text);
            if (!(_leaving && _consented)) { // 0.10.9 ends a consented leave by dropping the TCP connection
                Error(event.text);
            }
            break;
        case TransportEvent::Kind::Close:
            // After a consented leave any close code is the normal end (0.10.9 drops the TCP
            // connection: 1006).
            Finish(LeaveInfo{event.code, _leaving && _consented});
            break;
        }
    }
}

// Dispatches one frame. Two flags enforce the order handshake, full state, patch:
// _handshakeChecked admits state frames and _hasState admits patches. The payload is a span into
// the frame, so each case must use it up before returning.
void RoomBase::HandleFrame(std::span<const std::uint8_t> frame) {
    ServerMessage message = _parser.Parse(frame);
    switch (message.kind) {
    case ServerMessage::Kind::None:
        // The code of a two-frame message came alone; _parser is a member, so it can carry the
        // code over to the next call.
        return;
    case ServerMessage::Kind::JoinRoom: {
        if (_handshakeChecked || _joined) {
            Error("the server sent JOIN_ROOM twice");
            return;
        }
        if (message.serializerId != "schema") {
            Error("room \"" + _name + "\" uses the serializer \"" + message.serializerId +
                  "\"; this client reads only \"schema\"");
            // Leave sets _leaving, which makes ProcessEvents skip the frames that follow, so no
            // state reaches a decoder whose records do not match.
            Leave(true);
            return;
        }
        // An empty handshake still joins the room, but leaves _handshakeChecked false: messages
        // are delivered, while state frames are reported and not decoded.
        if (!message.payload.empty()) {
            if (std::string mismatch = CheckHandshake(message.payload); !mismatch.empty()) {
                Error("the state of room \"" + _name + "\" does not match the client's records: " + mismatch);
                Leave(true);
                return;
            }
            _handshakeChecked = true;
        }
        // Stored before OnJoin, so listeners can already read SessionId() and Joined().
        _sessionId = message.text;
        _joined = true;
        OnJoin.Invoke();
        return;
    }
    case ServerMessage::Kind::JoinError:
        Error(message.text);
        Leave(false);
        return;
    case ServerMessage::Kind::LeaveRoom:
        Leave(true); // what colyseus.js answers
        return;
    case ServerMessage::Kind::RoomData: {
        std::string error;
        if (auto value = Value::Decode(message.payload, error)) {
            OnMessage.Invoke(*value);
        } else {
            Error("room message: " + error);
        }
        return;
    }
    case ServerMessage::Kind::RoomState:
    case ServerMessage::Kind::RoomStatePatch: {
        const bool full = message.kind == ServerMessage::Kind::RoomState;
        if (!_handshakeChecked) {
            Error(std::string(full ? "state" : "patch") + " before a schema handshake: not decoded");
            return;
        }
        // A patch holds only changes and needs a full state to apply them to.
        if (!full && !_hasState) {
            Error("patch before the full state: not decoded");
            return;
        }
        std::string error = full ? ApplyState(message.payload) : ApplyPatch(message.payload);
        if (!error.empty()) {
            Error(std::string(full ? "state" : "patch") + " not applied: " + error);
            return;
        }
        // Reached only after a successful decode: if the first full state fails, later patches are
        // still turned away above.
        _hasState = true;
        RaiseStateChange(full);
        return;
    }
    case ServerMessage::Kind::UserId:
        return; // sent when the room socket carried no client id; the seat is keyed by ours
    case ServerMessage::Kind::Error:
        Error(message.text);
        return;
    // Kinds that belong to the matchmaking socket, such as JoinReply and RoomList, end up here.
    // The emptiness test keeps frame[0] from reading an empty span.
    default:
        Error("unexpected message on the room socket (protocol code " +
              std::to_string(frame.empty() ? 0 : frame[0]) + ")");
        return;
    }
}

} // namespace net
