// NetworkHandler: connecting, joining, pumping the room client and raising the network events; the
// adapter from the room client's room to GameRoom, and the MessagePack form of the commands.
#include "game/protocol/NetworkHandler.h"

#include "game/protocol/RejoinSchedule.h"
#include "game/protocol/StoredClientIdStore.h"

#include "engine/GameObject.h"
#include "engine/KeepNewestInstance.h"
#include "engine/Log.h"
#include "net/Client.h"
#include "net/Room.h"
#include "net/TrafficRecord.h"

#include <chrono>
#include <fmt/format.h>
#include <msgpack.hpp>

#include <algorithm>
#include <optional>
#include <utility>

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

    bool retired = false; // replaced by a rejoin (or on the way to one): its callbacks are ignored

private:
    NetRoom& _room;
    const net::Client& _client;
};

// One try at taking the seat back, and the course of all of them.
struct NetworkHandler::Rejoin {
    using Clock = RejoinSchedule::Clock;

    explicit Rejoin(std::chrono::milliseconds hold) : schedule(Clock::now(), hold) {}

    RejoinSchedule schedule;
    std::unique_ptr<net::Client> client; // the try in flight
    NetRoom* room = nullptr;
    std::vector<std::unique_ptr<net::Client>> dropped; // failed tries, freed outside their callbacks
    bool attemptFailed = false;
    bool refused = false;
    bool succeeded = false;
    std::string lastError;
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
    AttachClient(*_client);
    _client->Connect();
}

void NetworkHandler::AttachClient(net::Client& client) {
    if (trafficRecord != nullptr) {
        client.SetTrafficObserver(
            [record = trafficRecord](const net::TrafficEvent& event) { record->Write(event); });
    }
    net::Client* sender = &client;
    client.OnOpen.AddListener([this] { _connected = true; });
    client.OnOpen.AddListener([this, sender] {
        if (sender == _client.get()) {
            Raise(onClientOpen, sender, {});
        }
    });
    // The matchmaking connection goes down with the room's when the network does, and is read first: in
    // a running match the room's own report decides (the seat is taken back, or the match is lost), so
    // the lobby under the game hears of this connection only once the match is over without a rejoin.
    client.OnError.AddListener([this, sender](const std::string& message) {
        if (sender != _client.get()) {
            return;
        }
        if (InRunningMatch()) {
            engine::Log::Info("The matchmaking connection failed during the match: {0}", message);
            _heldClientError = message;
            return;
        }
        Raise(onClientError, sender, message);
    });
    client.OnClose.AddListener([this, sender](int code) {
        if (sender != _client.get()) {
            return;
        }
        if (InRunningMatch()) {
            engine::Log::Info("The matchmaking connection closed during the match (code {0})", code);
            _heldClientClose = code;
            return;
        }
        Raise(onClientClose, sender, code);
    });
}

namespace {

// A match the server still plays: a seat lost now is held for its client. The server holds seats from
// the frame that starts the load (turnState "LOADING", with the configuration after it); gameStatus
// says "LOADING" only in the frame after those, which a lost connection may never bring.
bool MatchRunning(GlobalState& state) {
    const std::string& status = state.game.gameStatus;
    return status == "LOADING" || status == "PLAYING" ||
           (status == "WAITING" && state.matchState.turnState == "LOADING");
}

} // namespace

bool NetworkHandler::InRunningMatch() const {
    return _rejoin != nullptr ||
           (!_seatSessionId.empty() && _room != nullptr && !_room->retired && MatchRunning(_room->State()));
}

void NetworkHandler::RaiseHeldClientFailure() {
    std::optional<std::string> error = std::exchange(_heldClientError, std::nullopt);
    std::optional<int> close = std::exchange(_heldClientClose, std::nullopt);
    if (_client == nullptr) {
        return;
    }
    if (error) {
        Raise(onClientError, _client.get(), *error);
    }
    if (close) {
        Raise(onClientClose, _client.get(), *close);
    }
}

void NetworkHandler::JoinRoom(const net::JoinOptions& options) {
    _joinOptions = options;
    _heldClientError.reset();
    _heldClientClose.reset();
    _seatRoomId.clear();
    _seatSessionId.clear();
    _resyncs = 0;
    RoomReference->rejoinedRoomId.clear();
    RoomReference->friendsCode.clear();
    RoomReference->friendsCreator = false;
    NetRoom* joined = _client->Join<GlobalState>(networkInfo->RoomName, options);
    joined->OnReadyToConnect.AddListener([joined] { joined->Connect(); });
    AttachRoom(*joined, *_client);
}

NetworkHandler::JoinedRoom* NetworkHandler::AttachRoom(NetRoom& joined, net::Client& client) {
    JoinedRoom* view = _joinedRooms.emplace_back(std::make_unique<JoinedRoom>(joined, client)).get();
    _room = view;
    room = view;
    RoomReference->room = view;

    NetRoom* sender = &joined;
    joined.OnLeave.AddListener([this, view](const net::LeaveInfo& info) { OnRoomLeft(view, info); });
    joined.OnReadyToConnect.AddListener([this, view, sender] {
        if (!view->retired) {
            Raise(onRoomReadyToConnect, sender, {});
        }
    });
    joined.OnJoin.AddListener([this, view, sender] {
        if (view->retired) {
            return;
        }
        // Kept for the running match only: what a rejoin presents.
        _seatRoomId = sender->Id();
        _seatSessionId = sender->SessionId();
        Raise(onRoomJoin, sender, {});
    });
    joined.OnError.AddListener([this, view](const std::string& message) { OnRoomFault(view, message); });
    joined.OnMessage.AddListener([this, view, sender](const net::Value& payload) {
        if (!view->retired) {
            Raise(onRoomMessage, sender, payload);
        }
    });
    joined.OnStateChange.AddListener([view](GlobalState&, bool) {
        if (!view->retired) {
            view->FrameApplied.Invoke();
        }
    });
    joined.OnStateChange.AddListener([this, view, sender](GlobalState& state, bool first) {
        if (!view->retired) {
            Raise(onRoomStateChange, sender, RoomStateChangeArgs{&state, first});
        }
    });
    return view;
}

void NetworkHandler::OnRoomLeft(JoinedRoom* view, const net::LeaveInfo& info) {
    if (view->retired) {
        return;
    }
    if (!info.consented && !_seatSessionId.empty() && MatchRunning(view->State())) {
        BeginRejoin(fmt::format("the connection to the game server was lost (code {0})", info.code));
        return;
    }
    if (RoomReference->room == view) {
        RoomReference->room = nullptr;
    }
    if (room == view) {
        room = nullptr;
        _room = nullptr;
    }
    Raise(onRoomLeave, &view->Net(), info);
    RaiseHeldClientFailure(); // the match is over: the lobby learns the connection is gone
}

void NetworkHandler::OnRoomFault(JoinedRoom* view, const std::string& message) {
    if (view->retired) {
        return;
    }
    if (_seatSessionId.empty() || !view->Joined() || !MatchRunning(view->State())) {
        Raise(onRoomError, &view->Net(), message);
        return;
    }
    // A state that missed a frame is never played on: the seat is taken again for a fresh full state.
    // (A lost connection reports its error here too, before its leave: the same way back.)
    engine::Log::Error("Room error in a running match: {0}", message);
    if (++_resyncs > MaxResyncs) {
        view->retired = true;
        view->Net().Leave(false);
        engine::Log::Error("Frames not applied {0} times in this match: the match is given up", _resyncs);
        RoomReference->reconnectResync = true;
        GiveUpRejoin("the game server kept sending a state this game cannot read");
        return;
    }
    view->Net().Leave(false);
    BeginRejoin(message);
    RoomReference->reconnectResync = message.find("not applied") != std::string::npos ||
                                     message.find("decod") != std::string::npos ||
                                     message.find("unexpected") != std::string::npos;
}

void NetworkHandler::BeginRejoin(const std::string& why) {
    if (_rejoin) {
        return;
    }
    const int holdMs = RoomReference->ServerGameConfig.gameParameters.reconnectHold;
    const auto hold = holdMs > 0
                          ? std::chrono::milliseconds(holdMs)
                          : std::chrono::milliseconds(static_cast<int>(DefaultReconnectHoldSeconds * 1000));
    engine::Log::Info("Taking the seat back for {0} ms: {1}", hold.count(), why);
    _rejoin = std::make_unique<Rejoin>(hold);
    if (_room != nullptr) {
        _room->retired = true; // its state stays on screen until the seat is back
    }
    if (_client) {
        _retiredClients.push_back(std::move(_client));
    }
    _heldClientError.reset(); // of the retired connection
    _heldClientClose.reset();
    RoomReference->reconnecting = true;
    RoomReference->reconnectSecondsLeft = std::chrono::duration<float>(hold).count();
    RoomReference->reconnectReason = why;
    RoomReference->reconnectResync = false;
    RoomReference->reconnectFailure.clear();
}

void NetworkHandler::StepRejoin() {
    Rejoin& rejoin = *_rejoin;
    rejoin.dropped.clear();
    const auto now = Rejoin::Clock::now();
    RoomReference->reconnectSecondsLeft = rejoin.schedule.SecondsLeft(now);
    if (rejoin.client) {
        rejoin.client->Recv();
        if (!rejoin.succeeded && !rejoin.attemptFailed &&
            rejoin.schedule.Next(now) == RejoinSchedule::Step::TimedOut) {
            RejoinAttemptFailed(
                fmt::format("no answer within {0} ms", RejoinSchedule::AttemptTimeout.count()), false);
        }
    }
    if (rejoin.succeeded) {
        RejoinSucceeded();
        return;
    }
    if (rejoin.attemptFailed) {
        rejoin.attemptFailed = false;
        rejoin.dropped.push_back(std::move(rejoin.client));
        rejoin.room = nullptr;
        rejoin.schedule.AttemptFailed(now);
        if (rejoin.refused && rejoin.schedule.RefusalIsFinal(now)) {
            GiveUpRejoin("the game server no longer holds your seat");
            return;
        }
    }
    switch (rejoin.schedule.Next(now)) {
    case RejoinSchedule::Step::GiveUp:
        GiveUpRejoin(
            fmt::format("the connection to the game server did not come back within {0} s",
                        std::chrono::duration_cast<std::chrono::seconds>(rejoin.schedule.Hold()).count()));
        return;
    case RejoinSchedule::Step::Start:
        StartRejoinAttempt();
        return;
    case RejoinSchedule::Step::Wait:
    case RejoinSchedule::Step::TimedOut: // reported above, on the next frame's pass
        return;
    }
}

void NetworkHandler::StartRejoinAttempt() {
    Rejoin& rejoin = *_rejoin;
    rejoin.schedule.AttemptStarted(Rejoin::Clock::now());
    rejoin.client =
        std::make_unique<net::Client>(networkInfo->EndPoint(), std::make_shared<StoredClientIdStore>());
    net::Client* client = rejoin.client.get();
    if (trafficRecord != nullptr) {
        client->SetTrafficObserver(
            [record = trafficRecord](const net::TrafficEvent& event) { record->Write(event); });
    }
    client->OnError.AddListener([this, client](const std::string& message) {
        if (_rejoin && _rejoin->client.get() == client) {
            RejoinAttemptFailed(message, false);
        }
    });
    client->Connect();
    // The framework's rejoin: the join request carries the seat's session id.
    net::JoinOptions options = _joinOptions;
    options.Set("sessionId", _seatSessionId);
    NetRoom* joined = client->Join<GlobalState>(networkInfo->RoomName, options);
    rejoin.room = joined;
    joined->OnReadyToConnect.AddListener([joined] { joined->Connect(); });
    joined->OnError.AddListener([this, joined](const std::string& message) {
        if (_rejoin && _rejoin->room == joined) {
            // The matchmaker's answers when the hold is over, or the room is gone with its match.
            RejoinAttemptFailed(message, message.find("expired") != std::string::npos ||
                                             message.find("invalid room") != std::string::npos);
        }
    });
    joined->OnLeave.AddListener([this, joined](const net::LeaveInfo& info) {
        if (_rejoin && _rejoin->room == joined) {
            RejoinAttemptFailed(fmt::format("the room connection closed (code {0})", info.code), false);
        }
    });
    joined->OnStateChange.AddListener([this, joined](GlobalState&, bool first) {
        if (first && _rejoin && _rejoin->room == joined) {
            _rejoin->succeeded = true;
        }
    });
    engine::Log::Info("Rejoin attempt {0} for seat {1} of room {2}", rejoin.schedule.Attempts(),
                      _seatSessionId, _seatRoomId);
}

void NetworkHandler::RejoinAttemptFailed(const std::string& why, bool refused) {
    if (_rejoin->succeeded || _rejoin->attemptFailed) {
        return;
    }
    engine::Log::Info("Rejoin attempt {0} failed: {1}", _rejoin->schedule.Attempts(), why);
    _rejoin->attemptFailed = true;
    _rejoin->refused = refused;
    _rejoin->lastError = why;
}

void NetworkHandler::RejoinSucceeded() {
    std::unique_ptr<Rejoin> rejoin = std::move(_rejoin);
    const float seconds =
        std::chrono::duration<float>(Rejoin::Clock::now() - rejoin->schedule.StartedAt()).count();
    engine::Log::Info("Back in seat {0} of room {1} after {2:.1f} s and {3} tries", _seatSessionId,
                      _seatRoomId, seconds, rejoin->schedule.Attempts());
    _client = std::move(rejoin->client);
    AttachClient(*_client);
    JoinedRoom* view = AttachRoom(*rejoin->room, *_client);
    RoomReference->reconnecting = false;
    RoomReference->reconnectFailure.clear();
    RoomReference->rejoinedRoomId = _seatRoomId;
    Raise(onRoomRejoin, &view->Net(), {});
}

void NetworkHandler::GiveUpRejoin(const std::string& reason) {
    engine::Log::Error("The seat could not be taken back: {0}{1}", reason,
                       _rejoin && !_rejoin->lastError.empty() ? " (last try: " + _rejoin->lastError + ")"
                                                              : "");
    _rejoin.reset();
    JoinedRoom* lost = _room;
    RoomReference->reconnecting = false;
    RoomReference->reconnectFailure = reason;
    ++RoomReference->reconnectsGivenUp;
    if (RoomReference->room == lost) {
        RoomReference->room = nullptr;
    }
    room = nullptr;
    _room = nullptr;
    _seatRoomId.clear();
    _seatSessionId.clear();
    net::Room<GlobalState>* sender = lost != nullptr ? &lost->Net() : nullptr;
    Raise(onRoomError, sender, reason);
    Raise(onRoomLeave, sender, net::LeaveInfo{1006, false});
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
    if (gameObject()->destroyRequested()) {
        return;
    }
    if (_client) {
        _client->Recv();
    }
    if (_rejoin) {
        StepRejoin();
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
    if (RoomReference != nullptr && room != nullptr && RoomReference->room == room) {
        RoomReference->room = nullptr;
    }
    room = nullptr;
    _room = nullptr;
    if (RoomReference != nullptr) {
        RoomReference->reconnecting = false;
    }
    _rejoin.reset();
    _joinedRooms.clear();
    _client.reset();
    _retiredClients.clear();
}

void NetworkHandler::Raise(NotificationSystem::NetworkEvent* channel,
                           const NotificationSystem::NetworkSender& sender,
                           const NotificationSystem::NetworkArgs& args) {
    if (channel != nullptr) {
        channel->Raise(sender, args);
    }
}

} // namespace Korvadel::Scripts::Networking
