// RoomReference: the shared asset through which every component reaches the joined room, its state and
// the game configuration.
#pragma once

#include "game/protocol/GlobalState.h"
#include "game/protocol/ServerGameConfig.h"

#include <string_view>

namespace Korvadel::Scripts::Networking {

class GameRoom;

// One for the whole run, created before the first scene and outliving every scene. The room is not
// owned: NetworkHandler owns it (through its room client) and sets and clears the pointer.
struct RoomReference {
    GameRoom* room = nullptr; // the joined room; null before a join and once it is left
    ::Korvadel::Scripts::Networking::ServerGameConfig ServerGameConfig; // the last configuration received

    // The first record of the room state's `players`, in key order, whose clientId equals `clientId`
    // (exact comparison); nullptr when none matches or no room is joined.
    PlayerState* GetPlayerFromClientId(std::string_view clientId) const;
    // GetPlayerFromClientId with the room client's own id: the local player.
    PlayerState* GetLocalPlayer() const;
    // The room client's id, or empty without a room.
    std::string_view ClientId() const;
};

} // namespace Korvadel::Scripts::Networking
