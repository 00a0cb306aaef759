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

#include <cstdint>
#include <memory>
#include <vector>

namespace net {
class Client;
class TrafficWriter;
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
// It connects once, at its start, and never reconnects or retries.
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

    std::unique_ptr<net::Client> _client;
    // One adapter per join of the current client, kept while the client (which owns the rooms) lives.
    std::vector<std::unique_ptr<JoinedRoom>> _joinedRooms;
    JoinedRoom* _room = nullptr; // the adapter `room` points at
    bool _connected = false;
};

} // namespace Korvadel::Scripts::Networking
