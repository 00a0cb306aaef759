// NetworkHandler: connecting, joining, pumping the room client and raising the network events; the
// adapter from the room client's room to GameRoom, and the MessagePack form of the commands.
#include "game/protocol/NetworkHandler.h"

#include "game/protocol/StoredClientIdStore.h"

#include "engine/GameObject.h"
#include "engine/KeepNewestInstance.h"
#include "engine/Log.h"
#include "net/Client.h"
#include "net/Room.h"
#include "net/TrafficRecord.h"

#include <chrono>
#include <msgpack.hpp>

namespace Korvadel::Scripts::Networking {

namespace {

using NetRoom = net::Room<GlobalState>;

template <typename Packer>
void PackKey(Packer& packer, std::string_view key) {
    packer.pack_str(static_cast<std::uint32_t>(key.size()));
    packer.pack_str_body(key.data(), static_cast<std::uint32_t>(key.size()));
}

template <typename Packer>
void PackArgs(Packer& packer, const BidAmountArgs& args) {
    packer.pack_map(1);
    PackKey(packer, "value");
    packer.pack(args.value);
}

template <typename Packer>
void PackArgs(Packer& packer, const ItemListArgs& args) {
    packer.pack_map(1);
    PackKey(packer, "items");
    packer.pack(args.items);
}

template <typename Packer>
void PackArgs(Packer& packer, const SaleArgs& args) {
    packer.pack_map(2);
    PackKey(packer, "buyerId");
    packer.pack(args.buyerId);
    PackKey(packer, "items");
    packer.pack(args.items);
}

// What RoomBase::Send packs as the payload: the command's members as a map, in order.
struct PackedCommand {
    const CommandMessage& message;

    template <typename Packer>
    void msgpack_pack(Packer& packer) const {
        packer.pack_map(message.args ? 3 : 2);
        PackKey(packer, "command");
        packer.pack(message.command);
        PackKey(packer, "commandIndex");
        packer.pack(message.commandIndex);
        if (message.args) {
            PackKey(packer, "args");
            std::visit([&packer](const auto& record) { PackArgs(packer, record); }, *message.args);
        }
    }
};

} // namespace

std::vector<std::uint8_t> PackCommandMessage(const CommandMessage& message) {
    msgpack::sbuffer buffer;
    msgpack::pack(buffer, PackedCommand{message});
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(buffer.data());
    return {bytes, bytes + buffer.size()};
}

// The room client's room as the game sees it. Lives as long as the client that owns the room.
class NetworkHandler::JoinedRoom final : public GameRoom {
public:
    JoinedRoom(NetRoom& room, const net::Client& client) : _room(room), _client(client) {}

    NetRoom& Net() { return _room; }

    GlobalState& State() override { return _room.State(); }
    void Send(const CommandMessage& command) override { _room.Send(PackedCommand{command}); }
    void Leave(bool consented) override { _room.Leave(consented); }
    bool Joined() const override { return _room.Joined(); }
    bool Left() const override { return _room.Left(); }
    const std::string& RoomId() const override { return _room.Id(); }
    const std::string& ClientId() const override { return _client.Id(); }
    double RoundTripSeconds() const override {
        const auto roundTrip = _room.RoundTrip();
        return roundTrip ? std::chrono::duration<double>(*roundTrip).count() : 0.0;
    }

private:
    NetRoom& _room;
    const net::Client& _client;
};

NetworkHandler::NetworkHandler() = default;
NetworkHandler::~NetworkHandler() = default;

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

    net::Client* client = _client.get();
    if (trafficRecord != nullptr) {
        client->SetTrafficObserver(
            [record = trafficRecord](const net::TrafficEvent& event) { record->Write(event); });
    }
    client->OnOpen.AddListener([this] { _connected = true; });
    client->OnOpen.AddListener([this, client] { Raise(onClientOpen, client, {}); });
    client->OnError.AddListener(
        [this, client](const std::string& message) { Raise(onClientError, client, message); });
    client->OnClose.AddListener([this, client](int code) { Raise(onClientClose, client, code); });
    client->Connect();
}

void NetworkHandler::JoinRoom(const net::JoinOptions& options) {
    NetRoom* joined = _client->Join<GlobalState>(networkInfo->RoomName, options);
    JoinedRoom* view = _joinedRooms.emplace_back(std::make_unique<JoinedRoom>(*joined, *_client)).get();
    _room = view;
    room = view;
    RoomReference->room = view;

    joined->OnLeave.AddListener([this, view](const net::LeaveInfo&) {
        if (RoomReference->room == view) {
            RoomReference->room = nullptr;
        }
        if (room == view) {
            room = nullptr;
            _room = nullptr;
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
    joined->OnStateChange.AddListener([view](GlobalState&, bool) { view->FrameApplied.Invoke(); });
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
    if (_room != nullptr) {
        NetRoom& joined = _room->Net();
        joined.OnReadyToConnect.RemoveAllListeners();
        joined.OnJoin.RemoveAllListeners();
        joined.OnError.RemoveAllListeners();
        joined.OnLeave.RemoveAllListeners();
        joined.OnMessage.RemoveAllListeners();
        joined.OnStateChange.RemoveAllListeners();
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
    if (RoomReference != nullptr && _client && room != nullptr && RoomReference->room == room) {
        RoomReference->room = nullptr;
    }
    room = nullptr;
    _room = nullptr;
    _joinedRooms.clear();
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
