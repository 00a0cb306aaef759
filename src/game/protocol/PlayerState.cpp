// The field table of PlayerState: indexes and wire types as the game server declares them.
#include "PlayerState.h"

using net::schema::Field;
using net::schema::RecordType;
using net::schema::WireType;

// Builds the descriptor that ties each PlayerState member to an index, a wire type and a field
// name, and which Type() returns for any instance. The table is made on the first call and shared
// from then on. Indexes run from 0 to 17 without gaps, and the two maps take a second wire type
// for their values. Members such as gas and avatar are 32-bit here but Int8 on the wire, which
// covers -128 to 127, while money travels as Int32.
const RecordType& PlayerState::StaticType() {
    static const RecordType type = RecordType::Make<PlayerState>(
        "PlayerState", {Field<&PlayerState::id, WireType::String>(0, "id"),
                        Field<&PlayerState::name, WireType::String>(1, "name"),
                        Field<&PlayerState::clientId, WireType::String>(2, "clientId"),
                        Field<&PlayerState::ready, WireType::Boolean>(3, "ready"),
                        Field<&PlayerState::money, WireType::Int32>(4, "money"),
                        Field<&PlayerState::gas, WireType::Int8>(5, "gas"),
                        Field<&PlayerState::items, WireType::Map, WireType::Int8>(6, "items"),
                        Field<&PlayerState::buffs, WireType::Map, WireType::Int8>(7, "buffs"),
                        Field<&PlayerState::lastPlace, WireType::String>(8, "lastPlace"),
                        Field<&PlayerState::action, WireType::String>(9, "action"),
                        Field<&PlayerState::lockTokens, WireType::Int8>(10, "lockTokens"),
                        Field<&PlayerState::locked, WireType::Boolean>(11, "locked"),
                        Field<&PlayerState::lastDumpsterItem, WireType::String>(12, "lastDumpsterItem"),
                        Field<&PlayerState::lastSpecialistBuff, WireType::String>(13, "lastSpecialistBuff"),
                        Field<&PlayerState::actionEnded, WireType::Boolean>(14, "actionEnded"),
                        Field<&PlayerState::connected, WireType::Boolean>(15, "connected"),
                        Field<&PlayerState::avatar, WireType::Int8>(16, "avatar"),
                        Field<&PlayerState::isBot, WireType::Boolean>(17, "isBot")});
    // A function-local static is initialized once, even if threads race for the first call, so
    // callers can keep this reference.
    return type;
}
