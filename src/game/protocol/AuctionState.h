// AuctionState: the current auction: its lot, bids and result (a record of the room's synchronized state).
#pragma once

#include "net/schema/Record.h"

#include <cstdint>
#include <string>

class AuctionState : public net::schema::Record {
public:
    net::schema::MapSchema<std::string> items; // position "0", "1", ... -> item id
    std::int32_t minimumBid = 0;
    std::int32_t duration = 0; // bidding time, milliseconds
    std::string status;
    std::int32_t round = 0;                          // changes when a round ended in a draw
    net::schema::MapSchema<std::int32_t> publicBids; // player id -> bid; no entry counts as 0
    std::string winner;                              // player id of the winner; its change ends the auction

    static const net::schema::RecordType& StaticType();
    const net::schema::RecordType& Type() const override { return StaticType(); }
};
