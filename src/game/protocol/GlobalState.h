// GlobalState: the root of a game room's synchronized state (a record of the room's synchronized state).
#pragma once

#include "MatchState.h"
#include "PlayerState.h"
#include "ServerGameState.h"

#include "net/schema/Record.h"

#include <cstdint>
#include <string>

class GlobalState : public net::schema::Record {
public:
    ServerGameState game;                        // status of the match and its winner
    MatchState matchState;                       // turn, phase and board
    net::schema::MapSchema<PlayerState> players; // every player in the room, keyed by player id

    static const net::schema::RecordType& StaticType();
    const net::schema::RecordType& Type() const override { return StaticType(); }
};
