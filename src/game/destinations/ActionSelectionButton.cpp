// ActionSelectionButton: showing the popup only while a choice is still open.
#include "game/destinations/ActionSelectionButton.h"

#include "game/protocol/GameRoom.h"
#include "game/protocol/RoomReference.h"

#include "engine/GameObject.h"

#include <cctype>

namespace Korvadel {

void ActionSelectionButton::OpenPopup() {
    if (RoomReference == nullptr || RoomReference->room == nullptr || popup == nullptr) {
        return;
    }
    const PlayerState* player = RoomReference->GetPlayerFromClientId(RoomReference->ClientId());
    if (player == nullptr || RoomReference->room->State().matchState.turnState != "DECISION") {
        return;
    }
    for (const char c : player->action) {
        if (std::isspace(static_cast<unsigned char>(c)) == 0) {
            return; // a destination is chosen already
        }
    }
    popup->SetActive(true);
}

} // namespace Korvadel
