// RoomReference: the shared asset through which every component reaches the joined room, its state and
// the game configuration.
#pragma once

#include "game/protocol/GlobalState.h"
#include "game/protocol/ServerGameConfig.h"

#include <string>
#include <string_view>

namespace Korvadel::Scripts::Networking {

class GameRoom;

// One for the whole run, created before the first scene and outliving every scene. The room is not
// owned: NetworkHandler owns it (through its room client) and sets and clears the pointer.
struct RoomReference {
    GameRoom* room = nullptr; // the joined room; null before a join and once it is left
    ::Korvadel::Scripts::Networking::ServerGameConfig ServerGameConfig; // the last configuration received
    // While the connection of a running match is lost and NetworkHandler tries to take the seat back:
    // `room` still holds the state as it was last seen (nothing sent to it leaves), and the seconds the
    // server still holds the seat count down.
    bool reconnecting = false;
    float reconnectSecondsLeft = 0.0f;
    std::string reconnectReason;  // why the last reconnection began (a lost connection, a frame not applied)
    bool reconnectResync = false; // it began because a frame could not be applied
    std::string reconnectFailure; // empty when the last reconnection took the seat back; else why not
    int reconnectsGivenUp = 0;    // matches given up so far because their seat could not be taken back
    std::string rejoinedRoomId;   // the room whose seat was last taken back; cleared by a new join
    // Watching a match live without a seat: the local player is the one the view follows, and the scenes
    // offer nothing that would send (no destination presses, action popups, lock offers or hints).
    bool spectating = false;
    // A private match (played with friends): its code as the server told it after the join, and whether
    // the local player is the one who may start it. Empty / false otherwise; cleared by a new join.
    std::string friendsCode;
    bool friendsCreator = false;

    // The first record of the room state's `players`, in key order, whose clientId equals `clientId`
    // (exact comparison); nullptr when none matches or no room is joined.
    PlayerState* GetPlayerFromClientId(std::string_view clientId) const;
    // GetPlayerFromClientId with the room client's own id: the local player.
    PlayerState* GetLocalPlayer() const;
    // The room client's id, or empty without a room.
    std::string_view ClientId() const;
};

} // namespace Korvadel::Scripts::Networking
