// The field table of MatchState: indexes and wire types as the game server declares them.
#include "MatchState.h"

using net::schema::Field;
using net::schema::RecordType;
using net::schema::WireType;

// Builds the field table on the first call and returns that same object afterwards. Each entry
// ties a member to its index and wire type, which must match the server's declaration; turnNumber
// is an Int8 on the wire though held in 32 bits.
const RecordType& MatchState::StaticType() {
    static const RecordType type = RecordType::Make<MatchState>(
        "MatchState", {Field<&MatchState::turnNumber, WireType::Int8>(0, "turnNumber"),
                       Field<&MatchState::turnState, WireType::String>(1, "turnState"),
                       Field<&MatchState::specialist, WireType::String>(2, "specialist"),
                       Field<&MatchState::buyersState, WireType::Ref>(3, "buyersState"),
                       Field<&MatchState::auction, WireType::Ref>(4, "auction"),
                       Field<&MatchState::lockStates, WireType::Map, WireType::Ref>(5, "lockStates")});
    return type;
}
