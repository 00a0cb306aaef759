// RoomStateController: the room connection state machine.
#include "game/protocol/RoomStateController.h"

#include "game/protocol/GameRoom.h"
#include "game/protocol/RoomReference.h"

#include "engine/GameObject.h"
#include "engine/KeepNewestInstance.h"
#include "engine/Log.h"
#include "net/Value.h"

#include <any>
#include <string>

namespace Korvadel::Scripts::Networking {

// Follows the joined room as a state machine in which every transition goes through SetState.
// Joining subscribes to the room's game record; its changes pass through OnGameChanged to
// OnGameStatus, which maps the status text to a state. Room messages bring either a private
// match's code or the game configuration, and the configuration is what lets a LOADING status take
// effect.
void RoomStateController::Awake() {
    engine::KeepNewestInstance(*this);
}

void RoomStateController::SetState(RoomConnectionState state, NotificationSystem::GameEvent* event) {
    // A repeated state raises nothing, so a WAITING status that follows the join does not announce
    // Waiting twice.
    if (state == connectionState) {
        return;
    }
    engine::Log::Info("SetState {0}", ToString(state));
    // Stored before the event is raised, so listeners read the new state and a SetState made by a
    // listener is not overwritten on return.
    connectionState = state;
    if (event != nullptr) {
        event->Raise();
    }
}

void RoomStateController::OnRoomJoin(const NotificationSystem::NetworkSender&,
                                     const NotificationSystem::NetworkArgs&) {
    // The room pointer must be set before this runs; without it the state still becomes Waiting,
    // but no status changes are followed.
    if (RoomReference != nullptr && RoomReference->room != nullptr) {
        _gameSubscription = RoomReference->room->State().game.OnChange.Subscribe(
            [this](net::schema::ChangeList changes) { OnGameChanged(changes); });
    }
    SetState(RoomConnectionState::Waiting, enterWaitingState);
}

void RoomStateController::OnRoomRejoin() {
    // A seat taken back comes with a new room and its own state, so the subscription to the old
    // game record is dropped even when no room is set.
    _gameSubscription.Unsubscribe();
    if (RoomReference == nullptr || RoomReference->room == nullptr) {
        return;
    }
    GlobalState& state = RoomReference->room->State();
    _gameSubscription =
        state.game.OnChange.Subscribe([this](net::schema::ChangeList changes) { OnGameChanged(changes); });
    // The match may have moved on while the seat was away (to its end, say).
    OnGameStatus(state.game.gameStatus);
}

void RoomStateController::OnRoomLeave(const NotificationSystem::NetworkSender&,
                                      const NotificationSystem::NetworkArgs&) {
    _gameSubscription.Unsubscribe();
    SetState(RoomConnectionState::Out, enterOutState);
}

void RoomStateController::OnGameChanged(net::schema::ChangeList changes) {
    for (const net::schema::Change& change : changes) {
        if (change.field == "gameStatus") {
            OnGameStatus(change.value.AsText());
        }
    }
}

void RoomStateController::OnGameStatus(std::string_view status) {
    if (status == "WAITING") {
        SetState(RoomConnectionState::Waiting, enterWaitingState);
    } else if (status == "LOADING") {
        // A LOADING that arrives before the configuration is skipped here; OnRoomMessage can still
        // enter Loading when the configuration comes.
        if (receivedGameConfigurationMessage) {
            SetState(RoomConnectionState::Loading, enterLoadingState);
        }
    } else if (status == "PLAYING") {
        SetState(RoomConnectionState::Playing, enterPlayingState);
    } else if (status == "ENDED") {
        SetState(RoomConnectionState::Ended, enterEndedState);
    } else if (status == "DISCONNECTED") {
        SetState(RoomConnectionState::Disconnected, enterDisconnected);
    } else {
        engine::Log::Error("State Not Registered: \"{0}\"", status);
    }
}

void RoomStateController::OnFriendsMessage(const net::Value& friends) {
    const net::Value* code = friends.IsMap() ? friends.Find("code") : nullptr;
    // Past this check `friends` is known to be a map, so the lookup of "creator" needs no test of
    // its own.
    if (code == nullptr || !code->IsString() || code->AsString().empty()) {
        engine::Log::Error("Ignoring a friends message without a code: {0}", friends.ToString());
        return;
    }
    const net::Value* creator = friends.Find("creator");
    if (RoomReference != nullptr) {
        RoomReference->friendsCode = code->AsString();
        // A message without "creator" counts as false.
        RoomReference->friendsCreator = creator != nullptr && creator->AsBool();
    }
    engine::Log::Info("Friends code {0}{1}", code->AsString(),
                      creator != nullptr && creator->AsBool() ? " (this player starts the match)" : "");
}

void RoomStateController::OnRoomMessage(const NotificationSystem::NetworkSender&,
                                        const NotificationSystem::NetworkArgs& args) {
    // The server sends the configuration as one text; anything else is read in its text form, except
    // the private match's {friends: {code, creator}}.
    std::string text;
    // Arguments of neither type leave the text empty, and it goes to TryParse like any other.
    if (const auto* payload = std::any_cast<net::Value>(&args)) {
        if (const net::Value* friends = payload->IsMap() ? payload->Find("friends") : nullptr) {
            OnFriendsMessage(*friends);
            return;
        }
        text = payload->IsString() ? payload->AsString() : payload->ToString();
    } else if (const auto* plain = std::any_cast<std::string>(&args)) {
        text = *plain;
    }
    std::string error;
    std::optional<::Korvadel::Scripts::Networking::ServerGameConfig> config =
        ServerGameConfig::TryParse(text, error);
    // A text that does not parse leaves the earlier configuration and the received flag as they
    // were.
    if (!config) {
        engine::Log::Error("Ignoring a room message that is not a game configuration: {0}", error);
        return;
    }
    // Copied before the move below, which leaves `config` without usable contents.
    serverGameConfig = *config;
    if (RoomReference != nullptr) {
        RoomReference->ServerGameConfig = std::move(*config);
    }
    engine::Log::Info("RECEIVED CONFIG MESSAGE");
    receivedGameConfigurationMessage = true;

    // Covers a match already loading when the configuration arrives. If the state is Loading by
    // then, SetState returns without raising the event again.
    if (RoomReference != nullptr && RoomReference->room != nullptr &&
        RoomReference->room->State().matchState.turnState == "LOADING") {
        SetState(RoomConnectionState::Loading, enterLoadingState);
        engine::Log::Info("LOAIDING PELO RECEIVED MESSAGE");
    }
}

} // namespace Korvadel::Scripts::Networking
