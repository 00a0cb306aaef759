// The field table of GlobalState: indexes and wire types as the game server declares them.
#include "GlobalState.h"

using net::schema::Field;
using net::schema::RecordType;
using net::schema::WireType;

const RecordType& GlobalState::StaticType() {
    static const RecordType type = RecordType::Make<GlobalState>(
        "GlobalState", {Field<&GlobalState::game, WireType::Ref>(0, "game"),
                        Field<&GlobalState::matchState, WireType::Ref>(1, "matchState"),
                        Field<&GlobalState::players, WireType::Map, WireType::Ref>(2, "players")});
    return type;
}
