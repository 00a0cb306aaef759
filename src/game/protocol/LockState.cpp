// The field table of LockState: indexes and wire types as the game server declares them.
#include "LockState.h"

using net::schema::Field;
using net::schema::RecordType;
using net::schema::WireType;

const RecordType& LockState::StaticType() {
    static const RecordType type = RecordType::Make<LockState>(
        "LockState", {Field<&LockState::playerOrder, WireType::Map, WireType::String>(0, "playerOrder"),
                      Field<&LockState::lockingIndex, WireType::Int8>(1, "lockingIndex"),
                      Field<&LockState::lockedBy, WireType::String>(2, "lockedBy")});
    return type;
}
