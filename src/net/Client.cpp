// The matchmaking side of the room client: connect, client id, join requests, Recv().
#include "Client.h"

#include "FileClientIdStore.h"
#include "ProtocolCode.h"

#include <msgpack.hpp>

#include <algorithm>

namespace net {

namespace {

// Late answers are recognised for this many requests given up in a row; request ids come round again
// after 255 requests.
constexpr std::size_t MaxAbandonedRequests = 16;

} // namespace

// A bad endpoint does not throw: Parse leaves its reason in _endpointError, and Connect(),
// SendNextJoin() and Recv() test that text for emptiness before they rely on _endpoint.
Client::Client(std::string endpoint, std::shared_ptr<ClientIdStore> idStore)
    : _endpointText(std::move(endpoint)), _idStore(std::move(idStore)), _transport(_ioThread) {
    if (auto parsed = Endpoint::Parse(_endpointText, _endpointError)) {
        _endpoint = *parsed;
    }
    if (_idStore) {
        // The id goes into both sockets' URLs: anything but a server-made id is dropped.
        if (auto stored = _idStore->Load(); stored && FileClientIdStore::IsValidId(*stored)) {
            _id = *stored;
        }
    }
}

Client::~Client() = default;

// _connectStarted is set before the endpoint check, so a call after a failed first one returns the
// same failed operation instead of trying again.
ConnectOperation& Client::Connect() {
    if (_connectStarted) {
        return _connect;
    }
    _connectStarted = true;
    if (!_endpointError.empty()) {
        _connect.Fail(_endpointError);
        // Left for Recv() to raise, so a listener attached after Connect() still hears it and
        // callbacks stay inside Recv().
        _reportEndpointError = true;
        return _connect;
    }
    // colyseus.js sends an empty id when it has none; the server then answers with USER_ID.
    _transport.Open(_endpoint, _endpoint.pathPrefix + "/?colyseusid=" + JoinOptions::PercentEncode(_id));
    return _connect;
}

void Client::SetIdleTimeout(std::chrono::milliseconds timeout) {
    _idleTimeout = timeout;
    _transport.SetIdleTimeout(timeout);
}

// Does nothing before the transport has started. _closed does not change here but when Recv()
// handles the Close event, which is also where the waiting joins are refused.
void Client::Close() {
    if (_transport.Started()) {
        _transport.Close(1000);
    }
}

void Client::Error(const std::string& message) {
    OnError.Invoke(message);
}

// What the observer throws ends here, so it can neither cut short the event loop in Recv() nor
// keep a frame from being sent.
void Client::Observe(const TrafficEvent& event) const {
    if (!_trafficObserver) {
        return;
    }
    try {
        _trafficObserver(event);
    } catch (const std::exception& e) {
        schema::ReportListenerError(e.what());
    } catch (...) {
        schema::ReportListenerError("unknown exception in a traffic observer");
    }
}

void Client::ObserveOutgoing(TrafficEvent::Socket socket, std::string_view roomName,
                             std::span<const std::uint8_t> frame) const {
    if (_trafficObserver) {
        TrafficEvent event;
        event.socket = socket;
        event.roomName = roomName;
        event.outgoing = true;
        event.bytes = frame;
        Observe(event);
    }
}

void Client::ObserveIncoming(const Client& client, TrafficEvent::Socket socket, std::string_view roomName,
                             const TransportEvent& transportEvent) {
    if (client._trafficObserver) {
        TrafficEvent event;
        event.socket = socket;
        event.roomName = roomName;
        event.kind = transportEvent.kind;
        event.bytes = transportEvent.bytes;
        event.code = transportEvent.code;
        event.text = transportEvent.text;
        client.Observe(event);
    }
}

// With another join in flight the room just stays in the queue; the answer, refusal or timeout of
// that join calls SendNextJoin() again.
void Client::QueueJoin(RoomBase& room) {
    _joinQueue.push_back(&room);
    SendNextJoin();
}

// Moves the front of the queue into _joinInFlight and sends its request. One at a time is needed
// because a JOIN_ERROR does not say which request it refuses. _open is not tested: the transport
// holds the frame until the socket opens.
void Client::SendNextJoin() {
    if (_joinInFlight || _joinQueue.empty()) {
        return;
    }
    if (_closed || !_endpointError.empty()) {
        return; // refused in the next Recv(), once the caller has attached its listeners
    }
    RoomBase* room = _joinQueue.front();
    _joinQueue.pop_front();
    _joinInFlight = room;
    // Provisional if the socket is not open yet: the Open event in Recv() sets it again, so
    // connecting does not use up the join timeout.
    _joinSentAt = std::chrono::steady_clock::now();
    // As colyseus.js 0.10.8: 1 ... 254, then 0; the server writes it back in one byte.
    _lastRequestId = (_lastRequestId + 1) % 255;
    // HandleFrame() compares this id with the one in the reply. After 253 come 254, then (254 + 1)
    // % 255 = 0, then 1.
    room->SetRequestId(_lastRequestId);
    std::erase(_abandonedRequests, _lastRequestId); // its answer is this request's now

    msgpack::sbuffer buffer;
    msgpack::packer<msgpack::sbuffer> out(buffer);
    out.pack_array(3);
    out.pack(static_cast<int>(ProtocolCode::JoinRequest));
    out.pack(room->Name());
    const JoinOptions& options = room->Options();
    // The count must equal the pairs written below, or the server misreads the map. Options name
    // and avatar give 2 + 1 = 3 with the added requestId; options name and requestId give 2 + 0 =
    // 2, as the caller's requestId is skipped and the counter takes its place.
    out.pack_map(static_cast<std::uint32_t>(options.Entries().size() + (options.Find("requestId") ? 0 : 1)));
    for (const auto& [name, value] : options.Entries()) {
        if (name == "requestId") {
            continue; // the client's own counter replaces it
        }
        out.pack(name);
        std::visit(
            [&out](const auto& v) {
                if constexpr (std::is_same_v<std::decay_t<decltype(v)>, double>) {
                    detail::PackDouble(out, v);
                } else {
                    out.pack(v);
                }
            },
            value);
    }
    out.pack(std::string("requestId"));
    out.pack(_lastRequestId);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(buffer.data());
    std::vector<std::uint8_t> frame(bytes, bytes + buffer.size());
    // Observed before sending, because the move in the next statement gives the frame's bytes
    // away.
    ObserveOutgoing(TrafficEvent::Socket::Matchmaking, room->Name(), frame);
    _transport.Send(std::move(frame));
}

void Client::RequestRoomList(const std::string& listName, std::function<void(const Value&)> onList) {
    // Runs from 1 to 1000000 and then back to 1, apart from the join counter. It is never 0 or
    // negative, which HandleRoomList() relies on.
    _lastListRequestId = _lastListRequestId % 1000000 + 1;
    _roomLists[_lastListRequestId] = std::move(onList);
    _roomListsToSend.emplace_back(_lastListRequestId, listName);
    // Before the socket is open the request stays in _roomListsToSend, and the Open event sends
    // it.
    if (_open && !_closed) {
        SendRoomLists();
    }
}

void Client::SendRoomLists() {
    for (const auto& [requestId, listName] : _roomListsToSend) {
        msgpack::sbuffer buffer;
        msgpack::packer<msgpack::sbuffer> out(buffer);
        out.pack_array(3);
        out.pack(static_cast<int>(ProtocolCode::RoomList));
        out.pack(requestId);
        out.pack(listName);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(buffer.data());
        std::vector<std::uint8_t> frame(bytes, bytes + buffer.size());
        ObserveOutgoing(TrafficEvent::Socket::Matchmaking, listName, frame);
        _transport.Send(std::move(frame));
    }
    _roomListsToSend.clear();
}

// The payload must be an array of two: the request id, then the list, itself an array. Other
// shapes go to OnError and leave the waiting callbacks in place.
void Client::HandleRoomList(std::span<const std::uint8_t> payload) {
    std::string error;
    const std::optional<Value> answer = Value::Decode(payload, error);
    if (!answer || !answer->IsArray() || answer->Size() != 2 || !answer->At(1).IsArray()) {
        Error("the server's room list does not decode" + (error.empty() ? std::string() : ": " + error));
        return;
    }
    // Request ids start at 1, so the fallback -1 matches no entry and ends in the error below.
    const auto request = _roomLists.find(static_cast<int>(answer->At(0).AsInt(-1)));
    if (request == _roomLists.end()) {
        Error("the server answered room list request " + std::to_string(answer->At(0).AsInt(-1)) +
              ", which was not asked for");
        return;
    }
    // Taken out and erased before the call, since onList may itself call RequestRoomList() and
    // change the map. A second answer with the same id is then reported as not asked for.
    const std::function<void(const Value&)> onList = std::move(request->second);
    _roomLists.erase(request);
    onList(answer->At(1));
}

// Empties the in-flight slot and the queue into a local list first, because a listener run by
// JoinRefused() may call Join() and add to the queue being walked. Rooms are refused in the order
// they were asked for.
void Client::FailPendingJoins(const std::string& message) {
    std::vector<RoomBase*> refused;
    if (_joinInFlight) {
        refused.push_back(_joinInFlight);
        _joinInFlight = nullptr;
    }
    refused.insert(refused.end(), _joinQueue.begin(), _joinQueue.end());
    _joinQueue.clear();
    for (RoomBase* room : refused) {
        room->JoinRefused(message);
    }
}

// The order matters: matchmaking events come first, then refusals and the join timeout, then the
// rooms, so a reply already queued is handled before its request can be timed out.
void Client::Recv() {
    if (_inRecv) {
        return;
    }
    _inRecv = true;
    // Reset however Recv() ends, so an exception leaves the next frame's Recv() working.
    struct RecvScope {
        bool& flag;
        ~RecvScope() { flag = false; }
    } scope{_inRecv};
    if (_reportEndpointError) {
        _reportEndpointError = false;
        Error(_endpointError);
    }
    for (TransportEvent& event : _transport.TakeEvents()) {
        ObserveIncoming(*this, TrafficEvent::Socket::Matchmaking, {}, event);
        switch (event.kind) {
        case TransportEvent::Kind::Open:
            _open = true;
            _joinSentAt = std::chrono::steady_clock::now(); // the request only now leaves
            _connect.Complete();
            // Runs before OnOpen, so lists asked for earlier leave ahead of those an OnOpen
            // listener requests, which go out directly now that _open is set.
            SendRoomLists();
            OnOpen.Invoke();
            break;
        case TransportEvent::Kind::Frame:
            HandleFrame(event.bytes);
            break;
        case TransportEvent::Kind::Error:
            // Has no effect once the operation is done. If it is still pending, this text stays as
            // its error, since the Fail() of a following Close event changes nothing.
            _connect.Fail(event.text);
            Error(event.text);
            break;
        case TransportEvent::Kind::Close:
            // Set before the callbacks, so a join made by an OnClose listener is queued but not
            // sent, and is refused with the others.
            _closed = true;
            _connect.Fail("the matchmaking connection closed (code " + std::to_string(event.code) + ")");
            OnClose.Invoke(event.code);
            FailPendingJoins("the matchmaking connection closed before the server answered the join");
            break;
        }
    }
    // Catches the joins SendNextJoin() held back: those made with an invalid endpoint, after the
    // close, or by a listener while FailPendingJoins() was running.
    if ((_closed || !_endpointError.empty()) && (_joinInFlight || !_joinQueue.empty())) {
        FailPendingJoins(_closed ? "the matchmaking connection is closed" : _endpointError);
    }
    // With the default of 15000 ms, a request counted from the opening of the socket is given up
    // in the first Recv() more than 15 s later. While the socket is still connecting no join times
    // out.
    if (_joinInFlight && _open && !_closed && std::chrono::steady_clock::now() - _joinSentAt > _joinTimeout) {
        RoomBase* room = _joinInFlight;
        // Cleared before JoinRefused(), so a join made by its listener can start the next request
        // at once; SendNextJoin() below then finds the slot taken and returns.
        _joinInFlight = nullptr;
        _abandonedRequests.push_back(room->RequestId());
        // The 17th entry pushes out the oldest; a late answer to that one is reported as not in
        // flight.
        if (_abandonedRequests.size() > MaxAbandonedRequests) {
            _abandonedRequests.pop_front();
        }
        room->JoinRefused("the server did not answer the request to join \"" + room->Name() + "\" within " +
                          std::to_string(_joinTimeout.count()) + " ms");
        SendNextJoin();
    }
    // Rooms added by a callback during this loop are handled too.
    for (std::size_t i = 0; i < _rooms.size(); ++i) {
        _rooms[i]->ProcessEvents();
    }
}

void Client::HandleFrame(std::span<const std::uint8_t> frame) {
    ServerMessage message = _parser.Parse(frame);
    switch (message.kind) {
    case ServerMessage::Kind::None:
        return; // a code frame; its payload comes next
    case ServerMessage::Kind::UserId:
        // The same test as for the stored id. On failure the current _id is kept and nothing is
        // saved.
        if (!FileClientIdStore::IsValidId(message.text)) {
            Error("the server sent a malformed client id");
            return;
        }
        _id = message.text;
        if (_idStore) {
            // _id is already set, so a store that fails costs only the saved copy and this run
            // goes on with the new id.
            try {
                _idStore->Save(_id);
            } catch (const std::exception& e) {
                Error(std::string("the client id could not be stored: ") + e.what());
            }
        }
        return;
    case ServerMessage::Kind::JoinReply: {
        // If request 7 timed out and 8 is in flight, a reply to 7 differs from 8, is found in
        // _abandonedRequests and dropped, and 8 keeps waiting.
        if (!_joinInFlight || _joinInFlight->RequestId() != message.requestId) {
            if (const auto late = std::find(_abandonedRequests.begin(), _abandonedRequests.end(),
                                            static_cast<int>(message.requestId));
                late != _abandonedRequests.end()) {
                _abandonedRequests.erase(late); // answered after the join timeout: nobody waits for it
                return;
            }
            Error("the server answered join request " + std::to_string(message.requestId) +
                  ", which is not in flight");
            return;
        }
        RoomBase* room = _joinInFlight;
        // Freed before SeatReserved(), whose listeners may call Join(); the slot must be empty for
        // that call to send anything.
        _joinInFlight = nullptr;
        room->SeatReserved(message.roomId, message.processId);
        SendNextJoin();
        return;
    }
    case ServerMessage::Kind::JoinError:
        // JOIN_ERROR names no request: with one join in flight it is that one's.
        if (_joinInFlight) {
            RoomBase* room = _joinInFlight;
            _joinInFlight = nullptr;
            room->JoinRefused(message.text);
            SendNextJoin();
        } else {
            Error(message.text);
        }
        return;
    case ServerMessage::Kind::RoomList:
        // The payload points into the frame, so it is decoded here, while the event that holds the
        // bytes still exists.
        HandleRoomList(message.payload);
        return;
    case ServerMessage::Kind::Error:
        Error(message.text);
        return;
    default:
        Error("unexpected message on the matchmaking socket (protocol code " +
              std::to_string(frame.empty() ? 0 : frame[0]) + ")");
        return;
    }
}

} // namespace net
