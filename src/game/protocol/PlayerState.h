// PlayerState: one player of the room, human or bot (a record of the room's synchronized state).
#pragma once

#include "net/schema/Record.h"

#include <cstdint>
#include <string>

class PlayerState : public net::schema::Record {
public:
    std::string id;       // player id, the key of this record in `players`
    std::string name;     // nickname from the join option "name"
    std::string clientId; // client id of the player's connection
    bool ready = false;
    std::int32_t money = 0;
    std::int32_t gas = 0;                       // fuel
    net::schema::MapSchema<std::int32_t> items; // item id -> number held
    net::schema::MapSchema<std::int32_t> buffs; // category id -> improvement level
    std::string lastPlace;                      // destination where the player last was
    std::string action;                         // destination chosen this turn; empty or blank while none
    std::int32_t lockTokens = 0;
    bool locked = false;            // locked this turn: cannot perform the action
    std::string lastDumpsterItem;   // item id the dumpster gave this turn
    std::string lastSpecialistBuff; // category id the specialist improved this turn
    bool actionEnded = false;       // this turn's action is over
    bool connected = false;
    std::int32_t avatar = 0; // avatar index from the join option "avatar"
    bool isBot = false;      // driven by the server

    static const net::schema::RecordType& StaticType();
    const net::schema::RecordType& Type() const override { return StaticType(); }
};
