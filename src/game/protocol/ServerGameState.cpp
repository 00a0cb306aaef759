// The field table of ServerGameState: indexes and wire types as the game server declares them.
#include "ServerGameState.h"

using net::schema::Field;
using net::schema::RecordType;
using net::schema::WireType;

const RecordType& ServerGameState::StaticType() {
    static const RecordType type = RecordType::Make<ServerGameState>(
        "ServerGameState", {Field<&ServerGameState::gameStatus, WireType::String>(0, "gameStatus"),
                            Field<&ServerGameState::winner, WireType::String>(1, "winner")});
    return type;
}
