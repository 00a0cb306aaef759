// BuyerMapIndicatorCategoryBadge: the badge of one item category (buyers on the map, item cells, sell
// slots, the specialist's badge).
#pragma once

#include "engine/Component.h"

#include <string_view>

namespace engine {
class Image;
}

namespace Korvadel {

struct ArtworkReference;

class BuyerMapIndicatorCategoryBadge : public engine::Component {
public:
    ArtworkReference* artworkReference = nullptr; // its `icons` map a category key to a badge sprite
    engine::Image* categoryIndicator = nullptr;   // shows the badge

    // Every icon key that occurs in `category` (ordinal substring) gives the badge its sprite, in table
    // order, so the last such key wins; with none the badge keeps its sprite.
    void SetCategory(std::string_view category);
};

} // namespace Korvadel
