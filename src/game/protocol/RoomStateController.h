// RoomStateController: follows the room (join, leave, configuration message, the server's gameStatus)
// as one RoomConnectionState and raises one game event per state entered.
#pragma once

#include "engine/Component.h"
#include "game/protocol/GameEvent.h"
#include "game/protocol/NetworkEvent.h"
#include "game/protocol/RoomConnectionState.h"
#include "game/protocol/ServerGameConfig.h"
#include "net/schema/Record.h"
#include "net/schema/Signal.h"

#include <string_view>

namespace net {
class Value;
}

namespace Korvadel::Scripts::Networking {

struct RoomReference;

// One lives at a time: a new one destroys the objects of every older instance and keeps its own object
// across scene loads. A new controller starts in Out with no configuration received.
//
// The three On* operations are the responses of network event listeners on the same object (the lobby
// scene wires them to onRoomJoin, onRoomLeave and onRoomMessage). Any state may follow any other; only
// re-entering the current state is suppressed.
class RoomStateController : public engine::Component {
public:
    NotificationSystem::GameEvent* enterOutState = nullptr;
    NotificationSystem::GameEvent* enterLoadingState = nullptr;
    NotificationSystem::GameEvent* enterWaitingState = nullptr;
    NotificationSystem::GameEvent* enterEndedState = nullptr;
    NotificationSystem::GameEvent* enterDisconnected = nullptr;
    NotificationSystem::GameEvent* enterPlayingState = nullptr;
    ::Korvadel::Scripts::Networking::RoomReference* RoomReference = nullptr;

    ::Korvadel::Scripts::Networking::ServerGameConfig serverGameConfig; // last configuration received
    RoomConnectionState connectionState = RoomConnectionState::Out;
    bool receivedGameConfigurationMessage = false; // never reset

    // Subscribes to the room state's `game` record, then enters Waiting.
    void OnRoomJoin(const NotificationSystem::NetworkSender& sender,
                    const NotificationSystem::NetworkArgs& args);
    // Enters Out.
    // Response to the room-rejoin event: the seat of the running match was taken back on a new room;
    // follows its `game` record and enters the state its gameStatus says.
    void OnRoomRejoin();
    void OnRoomLeave(const NotificationSystem::NetworkSender& sender,
                     const NotificationSystem::NetworkArgs& args);
    // Reads the payload's text as the configuration and stores it here and in RoomReference; enters
    // Loading when the match is already loading. A text that is not a JSON object logs one error and
    // changes nothing (the previous configuration and the state are kept). A map {friends: {code,
    // creator}} (a private match's) goes to RoomReference's friendsCode and friendsCreator instead.
    void OnRoomMessage(const NotificationSystem::NetworkSender& sender,
                       const NotificationSystem::NetworkArgs& args);
    void OnFriendsMessage(const net::Value& friends);

    // Handles a change list of the `game` record (public for the state subscription and for tests).
    void OnGameChanged(net::schema::ChangeList changes);

protected:
    void Awake() override;

private:
    void SetState(RoomConnectionState state, NotificationSystem::GameEvent* event);
    void OnGameStatus(std::string_view status);

    net::schema::Subscription _gameSubscription;
};

} // namespace Korvadel::Scripts::Networking
