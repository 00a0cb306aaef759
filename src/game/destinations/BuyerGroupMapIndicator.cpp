// BuyerGroupMapIndicator: the map refresh.
#include "game/destinations/BuyerGroupMapIndicator.h"

#include "game/destinations/BuyerMapIndicator.h"
#include "game/protocol/GameRoom.h"
#include "game/protocol/RoomReference.h"

#include <stdexcept>
#include <string>

namespace Korvadel {

// Hands each set map indicator the buyer id stored under its own position. With a null at position
// 1 of three, the others still show the buyers "0" and "2". It reads the state once, so later
// changes need another call.
void BuyerGroupMapIndicator::updateBuyerMap() {
    if (RoomReference == nullptr || RoomReference->room == nullptr) {
        throw std::logic_error("BuyerGroupMapIndicator: no room");
    }
    const BuyerState& buyers = RoomReference->room->State().matchState.buyersState;
    for (std::size_t i = 0; i < BuyerMapIndicators.size(); ++i) {
        if (BuyerMapIndicators[i] != nullptr) {
            BuyerMapIndicators[i]->SetBuyerProfile(buyers.buyers.Get(std::to_string(i)));
        }
    }
}

} // namespace Korvadel
