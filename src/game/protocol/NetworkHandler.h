// NetworkHandler: the lobby's connection to the game server: connects at start, joins the game room when
// the lobby asks, pumps the room client once per frame and turns its callbacks into network events. Its
// .cpp holds the one adapter from the room client's room to the game's GameRoom.
#pragma once

#include "engine/Component.h"
#include "game/protocol/GameRoom.h"
#include "game/protocol/NetworkEvent.h"
#include "game/protocol/NetworkInfo.h"
#include "game/protocol/RoomReference.h"
#include "net/JoinOptions.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace net {
class Client;
class TrafficWriter;
struct LeaveInfo;
template <class StateT>
class Room;
} // namespace net

namespace Korvadel::Scripts::Networking {

// The MessagePack form of a command payload, exactly as GameRoom::Send puts it into the room-data
// envelope [13, room id, payload].
std::vector<std::uint8_t> PackCommandMessage(const CommandMessage& message);

// The arguments of an onRoomStateChange raise.
struct RoomStateChangeArgs {
    GlobalState* state = nullptr;
    bool isFirstState = false;
};

// One handler lives at a time: a new one destroys the objects of every older handler (so reloading the
// lobby scene replaces the old handler and its client) and keeps its own object across scene loads.
// It connects once, at its start. The one exception is a running match (Loading or Playing) whose room
// connection is lost without the player's consent, or whose state missed a frame it could not apply:
// then it keeps the last state on screen (RoomReference::reconnecting), and takes the same seat back
// through the framework's reconnection (a join request with the room's session id, from a new client
// of the same client id) with a growing pause between tries, until the server's hold runs out. A seat
// taken back raises onRoomRejoin (sender: the new room) once its full state is in; a hold run out, or
// refused, ends as a lost room: onRoomError with the reason, then onRoomLeave.
//
// Raises (sender: the net::Client* or net::Room<GlobalState>* that called back; arguments as NetworkEvent.h
// says): onClientOpen, onClientClose (int close code), onClientError (std::string), onRoomReadyToConnect,
// onRoomJoin, onRoomError (std::string), onRoomLeave (net::LeaveInfo), onRoomMessage (net::Value),
// onRoomStateChange (RoomStateChangeArgs). Every channel must be set before the object is active.
class NetworkHandler : public engine::Component {
public:
    NetworkHandler();
    ~NetworkHandler() override;

    // True from the client's first open callback on; never reset.
    bool Connected() const { return _connected; }
    net::Client* Client() const { return _client.get(); }
    GameRoom* room = nullptr; // the newest joined room until it is left
    // True while the room of the last join is joined and not left (false after a refused join).
    bool InRoom() const { return room != nullptr && room->Joined(); }

    ::Korvadel::Scripts::Networking::RoomReference* RoomReference = nullptr;
    NetworkInfo* networkInfo = nullptr;
    net::TrafficWriter* trafficRecord =
        nullptr; // when set, every socket event of the client is written to it
    NotificationSystem::NetworkEvent* onClientOpen = nullptr;
    NotificationSystem::NetworkEvent* onClientClose = nullptr;
    NotificationSystem::NetworkEvent* onClientError = nullptr;
    NotificationSystem::NetworkEvent* onRoomReadyToConnect = nullptr;
    NotificationSystem::NetworkEvent* onRoomJoin = nullptr;
    NotificationSystem::NetworkEvent* onRoomError = nullptr;
    NotificationSystem::NetworkEvent* onRoomLeave = nullptr;
    NotificationSystem::NetworkEvent* onRoomMessage = nullptr;
    NotificationSystem::NetworkEvent* onRoomStateChange = nullptr;
    NotificationSystem::NetworkEvent* onRoomRejoin = nullptr; // optional

    static constexpr float DefaultReconnectHoldSeconds = 30.0f; // when the configuration does not say
    static constexpr int MaxResyncs = 3; // frames not applied in one match before it is given up

    // Creates the room client for networkInfo's endpoint, attaches its callbacks and starts connecting.
    // Logs "Connecting to " + endpoint.
    void ConnectToServer();
    // Joins the room networkInfo->RoomName with `options` (called by the lobby).
    void JoinRoom(const net::JoinOptions& options);
    // Leaves the room, if any, as a consented leave and closes the client, if any.
    void DisconnectFromServer();

protected:
    void Awake() override;
    void Start() override;
    void Update(float dt) override;
    void OnDestroy() override;

private:
    void Raise(NotificationSystem::NetworkEvent* channel, const NotificationSystem::NetworkSender& sender,
               const NotificationSystem::NetworkArgs& args);

    class JoinedRoom;
    struct Rejoin;

    void AttachClient(net::Client& client);
    JoinedRoom* AttachRoom(net::Room<GlobalState>& joined, net::Client& client);
    // A running match (Loading, Playing) whose room has not ended, or whose seat is being taken back.
    bool InRunningMatch() const;
    // Raises the matchmaking connection's failure held back during the match, if any.
    void RaiseHeldClientFailure();
    void OnRoomLeft(JoinedRoom* view, const net::LeaveInfo& info);
    void OnRoomFault(JoinedRoom* view, const std::string& message);
    void BeginRejoin(const std::string& why);
    void StepRejoin();
    void StartRejoinAttempt();
    void RejoinAttemptFailed(const std::string& why, bool refused);
    void RejoinSucceeded();
    void GiveUpRejoin(const std::string& reason);

    std::unique_ptr<net::Client> _client;
    // One adapter per join of the current client, kept while the client (which owns the rooms) lives.
    std::vector<std::unique_ptr<JoinedRoom>> _joinedRooms;
    JoinedRoom* _room = nullptr; // the adapter `room` points at
    bool _connected = false;
    // Clients replaced by a rejoin: the scene that showed their room may still hold its records until
    // the game scene has been loaded again, so they go with the handler.
    std::vector<std::unique_ptr<net::Client>> _retiredClients;
    std::unique_ptr<Rejoin> _rejoin;         // while taking a seat back
    std::string _seatRoomId, _seatSessionId; // the running match's seat; empty outside a match
    net::JoinOptions _joinOptions;           // those of the last join
    int _resyncs = 0;                        // frames not applied in this match
    // The matchmaking connection's failure during the match, told once the match is over.
    std::optional<std::string> _heldClientError;
    std::optional<int> _heldClientClose;
    bool _matchEnded = false; // the room's gameStatus reached ENDED
};

} // namespace Korvadel::Scripts::Networking
