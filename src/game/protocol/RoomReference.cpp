// RoomReference: finding players by client id.
#include "game/protocol/RoomReference.h"

#include "game/protocol/GameRoom.h"

namespace Korvadel::Scripts::Networking {

// Finds players by scanning the joined room's synchronized player records on each call, so nothing
// is cached here and the answer follows the current state.
PlayerState* RoomReference::GetPlayerFromClientId(std::string_view clientId) const {
    if (room == nullptr) {
        return nullptr;
    }
    const auto& players = room->State().players;
    for (std::size_t i = 0; i < players.Count(); ++i) {
        PlayerState* player = players.At(i);
        if (player != nullptr && player->clientId == clientId) {
            return player;
        }
    }
    return nullptr;
}

PlayerState* RoomReference::GetLocalPlayer() const {
    if (room == nullptr) {
        return nullptr;
    }
    // Null also comes back after a join while the player's own record has not yet arrived.
    return GetPlayerFromClientId(room->ClientId());
}

std::string_view RoomReference::ClientId() const {
    return room != nullptr ? std::string_view(room->ClientId()) : "";
}

} // namespace Korvadel::Scripts::Networking
