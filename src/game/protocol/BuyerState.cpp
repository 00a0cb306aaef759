// The field table of BuyerState: indexes and wire types as the game server declares them.
#include "BuyerState.h"

using net::schema::Field;
using net::schema::RecordType;
using net::schema::WireType;

const RecordType& BuyerState::StaticType() {
    static const RecordType type = RecordType::Make<BuyerState>(
        "BuyerState", {Field<&BuyerState::buyers, WireType::Map, WireType::String>(0, "buyers"),
                       Field<&BuyerState::playerOrder, WireType::Map, WireType::String>(1, "playerOrder"),
                       Field<&BuyerState::currentPlayerIndex, WireType::Int8>(2, "currentPlayerIndex")});
    return type;
}
