// What every joined room offers, whatever its state type: callbacks, connect, leave, send.
#pragma once

#include "CallbackList.h"
#include "ConnectOperation.h"
#include "FrameParser.h"
#include "JoinOptions.h"
#include "LeaveInfo.h"
#include "Value.h"
#include "WebSocketTransport.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <msgpack.hpp>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace net {

class Client;

// The course of a room (see Client::Join):
// 1. The join request waits on the matchmaking socket (one request is in flight at a time).
// 2. The server reserves a seat: OnReadyToConnect. The caller then starts Connect().
// 3. The room socket opens (the connect operation is done), JOIN_ROOM arrives and its schema
//    handshake matches the state type: OnJoin. The full state follows (OnStateChange with first =
//    true), then patches (first = false) and room messages (OnMessage).
// 4. The socket closes, after Leave() or from the server's side: OnLeave, once. Frames that arrive
//    after Leave() are not handled.
// Failures (a refused or unanswered join, a handshake that does not match, a malformed frame, a
// state that does not decode, a connection lost or broken by the server, a server that stopped
// answering) are reported through OnError, once each; a malformed frame or state leaves the state
// as it was, a lost connection then ends with OnLeave (code 1006).
// A refused join (JOIN_ERROR on the matchmaking socket) reports OnError only: such a room never
// joins and never leaves. A handshake mismatch decodes nothing and leaves the room with consent;
// a refused upgrade or a lost room socket ends with OnLeave.
// Everything runs on the caller's thread inside Client::Recv(). The room belongs to its Client.
class RoomBase {
public:
    CallbackList<> OnReadyToConnect;
    CallbackList<> OnJoin;
    CallbackList<const std::string&> OnError;
    CallbackList<const LeaveInfo&> OnLeave;
    CallbackList<const Value&> OnMessage;

    virtual ~RoomBase();
    RoomBase(const RoomBase&) = delete;
    RoomBase& operator=(const RoomBase&) = delete;

    // Opens the room socket once the seat is reserved (after OnReadyToConnect); the operation fails
    // at once when there is no seat yet, or none any more. Later calls return the same operation.
    ConnectOperation& Connect();

    // Leaves the room. Consented: sends LEAVE_ROOM and waits for the server to close the socket
    // (whatever the close code, this is a normal leave; after 3 s the client closes it with 4000).
    // Otherwise the socket is closed at once. OnLeave follows in a later Recv(). Before the room
    // socket exists the join is abandoned (the server drops the unused seat) and OnLeave reports
    // code 0.
    void Leave(bool consented = true);

    // Sends a room message: the MessagePack array [13, room id, payload] as one binary frame.
    // `payload` is anything msgpack-cxx can pack: a net::Value, a string, a number, or a record with
    // MSGPACK_DEFINE_MAP (packed as a map of its member names in order). Messages sent before the
    // room socket is open wait and go out in order once it opens; after the room was left they are
    // dropped.
    template <class T>
    void Send(const T& payload) {
        msgpack::sbuffer buffer;
        msgpack::packer<msgpack::sbuffer> out(buffer);
        out.pack_array(3);
        out.pack(13);
        out.pack(_id);
        out.pack(payload);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(buffer.data());
        SendFrame(std::vector<std::uint8_t>(bytes, bytes + buffer.size()));
    }

    const std::string& Name() const { return _name; }           // the room type asked for
    const std::string& Id() const { return _id; }               // empty until the seat is reserved
    const std::string& SessionId() const { return _sessionId; } // empty until JOIN_ROOM
    const std::string& ProcessId() const { return _processId; }
    const JoinOptions& Options() const { return _options; }
    bool Joined() const { return _joined && !_left; } // OnJoin fired and the room is not left
    bool Left() const { return _left; }               // OnLeave fired
    // The room socket's ping round trip (WebSocketTransport::RoundTrip); nothing before its first pong.
    std::optional<std::chrono::microseconds> RoundTrip() const {
        return _transport ? _transport->RoundTrip() : std::nullopt;
    }

protected:
    RoomBase(Client& client, std::string name, JoinOptions options);

    // Implemented by Room<State> over its state decoder; each returns an empty text on success.
    virtual std::string CheckHandshake(std::span<const std::uint8_t> bytes) = 0;
    virtual std::string ApplyState(std::span<const std::uint8_t> bytes) = 0;
    virtual std::string ApplyPatch(std::span<const std::uint8_t> bytes) = 0;
    virtual void RaiseStateChange(bool first) = 0;

private:
    friend class Client;

    enum class Stage { Requested, Reserved, Refused, Connecting, Left };

    // Called by the client.
    void SetRequestId(int requestId) { _requestId = requestId; }
    int RequestId() const { return _requestId; }
    void SeatReserved(const std::string& roomId, const std::string& processId);
    void JoinRefused(const std::string& message);
    void ProcessEvents();

    void SendFrame(std::vector<std::uint8_t> frame);
    void HandleFrame(std::span<const std::uint8_t> frame);
    void Finish(LeaveInfo info);
    void Error(const std::string& message);

    Client& _client;
    std::string _name;
    JoinOptions _options;
    int _requestId = 0;
    Stage _stage = Stage::Requested;
    std::string _id;
    std::string _processId;
    std::string _sessionId;
    ConnectOperation _connect;
    std::unique_ptr<WebSocketTransport> _transport;
    FrameParser _parser;
    std::vector<std::vector<std::uint8_t>> _unsent; // sent before the room socket existed
    bool _joined = false;
    bool _handshakeChecked = false;
    bool _hasState = false;
    bool _leaving = false;
    bool _consented = false;
    bool _leavePending = false; // left before the socket existed: OnLeave at the next Recv
    bool _left = false;
};

} // namespace net
