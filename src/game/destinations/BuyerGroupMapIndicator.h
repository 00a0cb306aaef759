// BuyerGroupMapIndicator: the buyers offered this turn on the city map, refreshed from the room state.
#pragma once

#include "engine/Component.h"

#include <vector>

namespace Korvadel::Scripts::Networking {
struct RoomReference;
} // namespace Korvadel::Scripts::Networking

namespace Korvadel {

class BuyerMapIndicator;

class BuyerGroupMapIndicator : public engine::Component {
public:
    Scripts::Networking::RoomReference* RoomReference = nullptr;
    std::vector<BuyerMapIndicator*> BuyerMapIndicators; // by buyer position; entries may be null

    // Every set indicator i shows the buyer stored under the key i ("0", "1", ...) of
    // matchState.buyersState.buyers. A position without a buyer makes its configuration lookup fail.
    void updateBuyerMap();
};

} // namespace Korvadel
