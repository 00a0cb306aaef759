// LockState: one lock round: who decides in which order (a record of the room's synchronized state).
#pragma once

#include "net/schema/Record.h"

#include <cstdint>
#include <string>

class LockState : public net::schema::Record {
public:
    net::schema::MapSchema<std::string> playerOrder; // position "0", "1", ... -> player id
    std::int32_t lockingIndex = 0; // position in playerOrder of the player whose decision is due
    std::string lockedBy;

    static const net::schema::RecordType& StaticType();
    const net::schema::RecordType& Type() const override { return StaticType(); }
};
