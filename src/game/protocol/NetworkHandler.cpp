// NetworkHandler: connecting, joining, pumping the room client and raising the network events.
#include "game/protocol/NetworkHandler.h"

#include "game/protocol/StoredClientIdStore.h"

#include "engine/GameObject.h"
#include "engine/KeepNewestInstance.h"
#include "engine/Log.h"

namespace Korvadel::Scripts::Networking {

void NetworkHandler::Awake() {
    engine::KeepNewestInstance(*this);
}

void NetworkHandler::Start() {
    ConnectToServer();
}

void NetworkHandler::ConnectToServer() {
    const std::string endPoint = networkInfo->EndPoint();
    engine::Log::Info("Connecting to {0}", endPoint);
    _client = std::make_unique<net::Client>(endPoint, std::make_shared<StoredClientIdStore>());
    RoomReference->client = _client.get();

    net::Client* client = _client.get();
    client->OnOpen.AddListener([this] { _connected = true; });
    client->OnOpen.AddListener([this, client] { Raise(onClientOpen, client, {}); });
    client->OnError.AddListener(
        [this, client](const std::string& message) { Raise(onClientError, client, message); });
    client->OnClose.AddListener([this, client](int code) { Raise(onClientClose, client, code); });
    client->Connect();
}

void NetworkHandler::JoinRoom(const net::JoinOptions& options) {
    GameRoom* joined = _client->Join<GlobalState>(networkInfo->RoomName, options);
    room = joined;
    RoomReference->room = joined;

    joined->OnLeave.AddListener([this, joined](const net::LeaveInfo&) {
        if (RoomReference->room == joined) {
            RoomReference->room = nullptr;
        }
        if (room == joined) {
            room = nullptr;
        }
    });
    joined->OnReadyToConnect.AddListener([joined] { joined->Connect(); });
    joined->OnReadyToConnect.AddListener([this, joined] { Raise(onRoomReadyToConnect, joined, {}); });
    joined->OnJoin.AddListener([this, joined] { Raise(onRoomJoin, joined, {}); });
    joined->OnError.AddListener(
        [this, joined](const std::string& message) { Raise(onRoomError, joined, message); });
    joined->OnLeave.AddListener(
        [this, joined](const net::LeaveInfo& info) { Raise(onRoomLeave, joined, info); });
    joined->OnMessage.AddListener(
        [this, joined](const net::Value& payload) { Raise(onRoomMessage, joined, payload); });
    joined->OnStateChange.AddListener([this, joined](GlobalState& state, bool first) {
        Raise(onRoomStateChange, joined, RoomStateChangeArgs{&state, first});
    });
}

void NetworkHandler::DisconnectFromServer() {
    if (room != nullptr && !room->Left()) {
        room->Leave(true);
    }
    if (_client) {
        _client->Close();
    }
}

void NetworkHandler::Update(float) {
    // A handler being replaced by a newer one stops pumping, so its late callbacks cannot reach the
    // channels the new scene listens to.
    if (_client && !gameObject()->destroyRequested()) {
        _client->Recv();
    }
}

void NetworkHandler::OnDestroy() {
    // A dying handler raises nothing more: a leave or close reported while it goes (on quit, or when a
    // newer lobby replaces it) must not reach the channels the newer scene's listeners are on.
    if (room != nullptr) {
        room->OnReadyToConnect.RemoveAllListeners();
        room->OnJoin.RemoveAllListeners();
        room->OnError.RemoveAllListeners();
        room->OnLeave.RemoveAllListeners();
        room->OnMessage.RemoveAllListeners();
        room->OnStateChange.RemoveAllListeners();
    }
    if (_client) {
        _client->OnOpen.RemoveAllListeners();
        _client->OnClose.RemoveAllListeners();
        _client->OnError.RemoveAllListeners();
    }
    if (_connected) {
        DisconnectFromServer();
    }
    // The client (and its rooms) go with this handler: the shared reference must not keep them.
    if (RoomReference != nullptr && _client) {
        if (RoomReference->client == _client.get()) {
            RoomReference->client = nullptr;
        }
        if (room != nullptr && RoomReference->room == room) {
            RoomReference->room = nullptr;
        }
    }
    room = nullptr;
    _client.reset();
}

void NetworkHandler::Raise(NotificationSystem::NetworkEvent* channel,
                           const NotificationSystem::NetworkSender& sender,
                           const NotificationSystem::NetworkArgs& args) {
    if (channel != nullptr) {
        channel->Raise(sender, args);
    }
}

} // namespace Korvadel::Scripts::Networking
