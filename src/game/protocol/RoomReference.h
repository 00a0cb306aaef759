// RoomReference: the shared asset through which every component reaches the room client, the joined
// room, its state and the game configuration.
#pragma once

#include "game/protocol/GlobalState.h"
#include "game/protocol/ServerGameConfig.h"
#include "net/Client.h"
#include "net/Room.h"

#include <string_view>

namespace Korvadel::Scripts::Networking {

using GameRoom = net::Room<GlobalState>;

// One for the whole run, created before the first scene and outliving every scene. The pointers are
// not owned: NetworkHandler owns the client (and through it the room) and sets and clears them.
struct RoomReference {
    GameRoom* room = nullptr;      // the joined room; null before a join and once it is left
    net::Client* client = nullptr; // the newest room client
    ::Korvadel::Scripts::Networking::ServerGameConfig ServerGameConfig; // the last configuration received

    // The first record of the room state's `players`, in key order, whose clientId equals `clientId`
    // (exact comparison); nullptr when none matches or no room is joined.
    PlayerState* GetPlayerFromClientId(std::string_view clientId) const;
    // GetPlayerFromClientId with the room client's own id: the local player.
    PlayerState* GetLocalPlayer() const;
    // The room client's id, or empty without a client.
    std::string_view ClientId() const;
};

} // namespace Korvadel::Scripts::Networking
