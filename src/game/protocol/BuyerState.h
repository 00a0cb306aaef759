// BuyerState: the buyers on the board (a record of the room's synchronized state).
#pragma once

#include "net/schema/Record.h"

#include <cstdint>
#include <string>

class BuyerState : public net::schema::Record {
public:
    net::schema::MapSchema<std::string> buyers; // slot "0", "1", ... -> buyer id
    net::schema::MapSchema<std::string> playerOrder;
    std::int32_t currentPlayerIndex = 0;

    static const net::schema::RecordType& StaticType();
    const net::schema::RecordType& Type() const override { return StaticType(); }
};
