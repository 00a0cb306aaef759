// The field table of AuctionState: indexes and wire types as the game server declares them.
#include "AuctionState.h"

using net::schema::Field;
using net::schema::RecordType;
using net::schema::WireType;

// Describes the auction record to the schema layer, pairing each member with its index, wire type
// and name. The table is built on the first call and shared by every instance through Type().
const RecordType& AuctionState::StaticType() {
    // `round` travels as Int16 although its member has 32 bits. For the maps, the second wire type
    // is that of the values.
    static const RecordType type = RecordType::Make<AuctionState>(
        "AuctionState", {Field<&AuctionState::items, WireType::Map, WireType::String>(0, "items"),
                         Field<&AuctionState::minimumBid, WireType::Int32>(1, "minimumBid"),
                         Field<&AuctionState::duration, WireType::Int32>(2, "duration"),
                         Field<&AuctionState::status, WireType::String>(3, "status"),
                         Field<&AuctionState::round, WireType::Int16>(4, "round"),
                         Field<&AuctionState::publicBids, WireType::Map, WireType::Int32>(5, "publicBids"),
                         Field<&AuctionState::winner, WireType::String>(6, "winner")});
    return type;
}
