// GameRoom: the game's own view of the joined room: its state, the commands sent to it, leaving it and
// who the local client is. The room client stays behind it.
#pragma once

#include "game/protocol/CommandMessage.h"
#include "net/schema/Signal.h"

#include <string>

class GlobalState;

namespace Korvadel::Scripts::Networking {

// What the game's components may do with the room they play in. NetworkHandler adapts the room client's
// room to it; game tests use a scripted room fed real encoded patches. Components reach it through
// RoomReference::room and never include the room client.
class GameRoom {
public:
    GameRoom() = default;
    GameRoom(const GameRoom&) = delete;
    GameRoom& operator=(const GameRoom&) = delete;
    virtual ~GameRoom() = default;

    // The synchronised room state; its notifications fire while the room client is pumped.
    virtual GlobalState& State() = 0;
    // Sends one command (the room-data message of the game server). Commands sent before the room is
    // open go out in order once it opens; after a leave they are dropped.
    virtual void Send(const CommandMessage& command) = 0;
    // Leaves the room; consented says the player chose to. The leave is reported on the room-leave
    // event in a later frame.
    virtual void Leave(bool consented) = 0;
    // Joined and not yet left.
    virtual bool Joined() const = 0;
    // The leave was reported.
    virtual bool Left() const = 0;
    // The room's id; empty until the seat is reserved.
    virtual const std::string& RoomId() const = 0;
    // The room client's own id (the one the player records carry as clientId); empty until the
    // matchmaking connection gave it.
    virtual const std::string& ClientId() const = 0;
    // The room connection's round trip in seconds, as its pings measure it (the longest of the last
    // few); 0 while unknown, and for a room that has no connection of its own.
    virtual double RoundTripSeconds() const { return 0.0; }

    // Sends `command` as Send does, first telling CommandSent's listeners (the refusal watch, which
    // looks for the state change a taken command makes): the way the game's components send.
    void Submit(const CommandMessage& command) {
        CommandSent.Invoke(command.command);
        Send(command);
    }
    net::schema::Signal<const std::string&> CommandSent;

    // Raised once per frame the room applied (the full state or a patch), after every change
    // notification of that frame: a listener sees the state as the frame left it.
    net::schema::Signal<> FrameApplied;
};

} // namespace Korvadel::Scripts::Networking
