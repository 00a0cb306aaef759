// BuyerMapIndicator: one buyer shown by its portrait and one badge per wanted item category (the map,
// the sell popup's buyer buttons, the auction screen).
#pragma once

#include "engine/Component.h"

#include <string_view>
#include <vector>

namespace engine {
class Image;
}

namespace Korvadel::Scripts::Networking {
struct RoomReference;
} // namespace Korvadel::Scripts::Networking

namespace Korvadel {

class BuyerMapIndicatorCategoryBadge;
struct BuyerCharactersConfig;

class BuyerMapIndicator : public engine::Component {
public:
    std::vector<BuyerMapIndicatorCategoryBadge*> categoryBadges; // one per wanted category, in order
    Scripts::Networking::RoomReference* roomReference = nullptr;
    const BuyerCharactersConfig* buyerCharactersConfig = nullptr; // optional: where portraits come from
    engine::Image* portrait = nullptr;                            // optional

    // Shows the configured buyer `buyerId`. An id missing from the configuration throws before any
    // badge changes; more wanted categories than badges throws at the first missing badge.
    void SetBuyerProfile(std::string_view buyerId);
};

} // namespace Korvadel
