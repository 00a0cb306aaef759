// The room client: one connection to a game server of the Colyseus 0.10 protocol and its rooms.
#pragma once

#include "CallbackList.h"
#include "ClientIdStore.h"
#include "ConnectOperation.h"
#include "Endpoint.h"
#include "FrameParser.h"
#include "JoinOptions.h"
#include "Room.h"
#include "TrafficEvent.h"
#include "Value.h"
#include "WebSocketTransport.h"

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace net {

// Use from one thread (the game's main thread):
//
//     net::Client client("ws://127.0.0.1:2567", idStore);
//     client.OnOpen.AddListener([] { ... });
//     net::ConnectOperation& connecting = client.Connect(); // poll connecting.Finished()
//     auto* room = client.Join<GlobalState>("bidpvp", options);
//     ... every frame: client.Recv();
//
// Only the client's one I/O thread touches the sockets, and it only queues raw frames: every callback, state
// change and notification runs inside Recv() on the caller's thread. Requests made before a socket
// is open (joins, room messages) wait and go out in order once it opens.
//
// The matchmaking socket (ws://host:port/?colyseusid=<id>) carries the join requests, one in flight
// at a time; each room then opens its own socket. The client id: a new client gets one from the
// server (USER_ID), which is saved to the store; on later runs the stored id is presented and kept.
//
// Do not destroy the client from inside one of its callbacks. Destroying it (at any time, even
// while connecting) closes every socket without waiting for the server and joins their threads.
class Client {
public:
    CallbackList<> OnOpen;     // the matchmaking socket is open
    CallbackList<int> OnClose; // the matchmaking socket closed, with this close code
    // A connection failure (refused, timed out, lost, a server that stopped answering or broke the
    // protocol) or a malformed frame, once each; a lost connection's OnClose follows.
    CallbackList<const std::string&> OnError;

    static constexpr std::chrono::milliseconds DefaultJoinTimeout{15000};

    // `endpoint` is "ws://host:port"; `idStore` may be null (then the id lives only for this run).
    explicit Client(std::string endpoint, std::shared_ptr<ClientIdStore> idStore = nullptr);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Opens the matchmaking socket (once; later calls return the same operation). An invalid
    // endpoint fails the operation at once and OnError reports it in the next Recv().
    ConnectOperation& Connect();

    // Handles every frame queued by the matchmaking socket, then lets each room handle its own.
    // Calls from inside a callback of this client do nothing.
    void Recv();

    // Asks for a seat in a room of type `roomName` and returns the room at once, before the server
    // has answered. The room belongs to the client and lives as long as it does. An option named
    // "requestId" is replaced by the client's own request counter.
    template <class StateT>
    Room<StateT>* Join(const std::string& roomName, const JoinOptions& options = {}) {
        auto* room = new Room<StateT>(*this, roomName, options);
        _rooms.emplace_back(room);
        QueueJoin(*room);
        return room;
    }

    // Asks the server for the rooms it lists under `listName` (the framework's room list request on the
    // matchmaking socket; sent once the socket is open). `onList` gets the list as the server sent it (an
    // array, of maps as a rule) in a later Recv(); an answer that does not decode is reported on OnError
    // and `onList` is not called.
    void RequestRoomList(const std::string& listName, std::function<void(const Value&)> onList);

    // The client id: the stored one, or the one the server assigned; empty until known.
    const std::string& Id() const { return _id; }
    const std::string& EndpointText() const { return _endpointText; }
    const Endpoint& GetEndpoint() const { return _endpoint; }

    // How long a socket of this client (matchmaking and rooms) may receive nothing, not even the
    // answer to a ping, before it is reported lost (WebSocketTransport::DefaultIdleTimeout), and how
    // long a join request waits for the server's answer once the matchmaking socket is open before
    // the room reports it refused (an answer that comes later is dropped, and the joins after it go
    // on). Set them before Connect() and Join().
    void SetIdleTimeout(std::chrono::milliseconds timeout);
    void SetJoinTimeout(std::chrono::milliseconds timeout) { _joinTimeout = timeout; }

    // Closes the matchmaking socket (code 1000); OnClose follows in a later Recv(). Rooms stay as
    // they are: leave them first.
    void Close();

    // Sees every frame and connection event of this client's sockets (see TrafficEvent); an empty
    // function removes it. The observer must not call back into the client.
    void SetTrafficObserver(TrafficObserver observer) { _trafficObserver = std::move(observer); }

private:
    friend class RoomBase;

    void QueueJoin(RoomBase& room);
    void SendNextJoin();
    void SendRoomLists();
    void HandleRoomList(std::span<const std::uint8_t> payload);
    void FailPendingJoins(const std::string& message);
    void HandleFrame(std::span<const std::uint8_t> frame);
    void Error(const std::string& message);
    void Observe(const TrafficEvent& event) const;
    void ObserveOutgoing(TrafficEvent::Socket socket, std::string_view roomName,
                         std::span<const std::uint8_t> frame) const;
    static void ObserveIncoming(const Client& client, TrafficEvent::Socket socket, std::string_view roomName,
                                const TransportEvent& event);

    TrafficObserver _trafficObserver;
    std::string _endpointText;
    Endpoint _endpoint;
    std::string _endpointError;
    std::shared_ptr<ClientIdStore> _idStore;
    std::string _id;

    IoThread _ioThread; // serves the matchmaking socket and every room's; outlives them
    WebSocketTransport _transport;
    FrameParser _parser;
    ConnectOperation _connect;
    bool _connectStarted = false;
    bool _reportEndpointError = false;
    bool _closed = false; // the matchmaking socket has closed
    bool _open = false;   // the matchmaking socket has opened
    bool _inRecv = false;

    std::vector<std::unique_ptr<RoomBase>> _rooms;
    std::deque<RoomBase*> _joinQueue;
    RoomBase* _joinInFlight = nullptr;
    // Requests given up after the join timeout, newest last: a late answer to one of them is dropped (the
    // server frees a seat nobody takes) instead of being taken for a broken protocol.
    std::deque<int> _abandonedRequests;
    std::chrono::steady_clock::time_point _joinSentAt;
    int _lastRequestId = 0;
    std::map<int, std::function<void(const Value&)>> _roomLists; // room list requests by request id
    std::vector<std::pair<int, std::string>> _roomListsToSend;   // waiting for the socket to open
    int _lastListRequestId = 0;
    std::chrono::milliseconds _idleTimeout = WebSocketTransport::DefaultIdleTimeout;
    std::chrono::milliseconds _joinTimeout = DefaultJoinTimeout;
};

} // namespace net
