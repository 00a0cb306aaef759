// MatchState: the current turn, its phase and the board (a record of the room's synchronized state).
#pragma once

#include "AuctionState.h"
#include "BuyerState.h"
#include "LockState.h"

#include "net/schema/Record.h"

#include <cstdint>
#include <string>

class MatchState : public net::schema::Record {
public:
    std::int32_t turnNumber = 0;                  // 1 for the first turn
    std::string turnState;                        // "LOADING", "DECISION", "LOCK", "ACTION"
    std::string specialist;                       // category id the specialist improves this turn
    BuyerState buyersState;                       // the buyers on the board
    AuctionState auction;                         // the current auction
    net::schema::MapSchema<LockState> lockStates; // lock rounds of the turn

    static const net::schema::RecordType& StaticType();
    const net::schema::RecordType& Type() const override { return StaticType(); }
};
