// EnemyPlayerController: binding a figure to a player's record.
#include "game/players/EnemyPlayerController.h"

#include "game/protocol/GameRoom.h"
#include "game/protocol/RoomReference.h"

#include "engine/Label.h"

#include <fmt/format.h>

namespace Korvadel {

void EnemyPlayerController::Connect(PlayerState* record, Scripts::Networking::RoomReference* roomRef) {
    _playerState = record;
    _roomRef = roomRef;
    _recordSubscription.Unsubscribe();
    if (record != nullptr) {
        _recordSubscription = record->OnChange.Subscribe([this](net::schema::ChangeList) { Refresh(); });
    }
    Refresh();
}

void EnemyPlayerController::OnDisable() {
    _recordSubscription.Unsubscribe();
}

void EnemyPlayerController::Refresh() {
    if (_playerState == nullptr) {
        return;
    }
    if (nameLabel != nullptr) {
        nameLabel->text = _playerState->name;
    }
    if (infoLabel != nullptr) {
        // Where the player goes shows on the map, not as the server's name for the place.
        infoLabel->text = fmt::format("${0}  gas {1}", _playerState->money, _playerState->gas);
    }
}

} // namespace Korvadel
