// ServerGameState: status of the match and its winner (a record of the room's synchronized state).
#pragma once

#include "net/schema/Record.h"

#include <cstdint>
#include <string>

class ServerGameState : public net::schema::Record {
public:
    std::string gameStatus; // "WAITING", "LOADING", "PLAYING", "ENDED", "DISCONNECTED"
    std::string winner;     // client id of the winner, set at the end of the match

    static const net::schema::RecordType& StaticType();
    const net::schema::RecordType& Type() const override { return StaticType(); }
};
