// BuyerMapIndicatorCategoryBadge: picking the badge sprite for a category.
#include "game/destinations/BuyerMapIndicatorCategoryBadge.h"

#include "engine/Image.h"
#include "engine/Resources.h"
#include "game/profile/ArtworkReference.h"

namespace Korvadel {

// Chooses a badge picture by searching the category text for each icon key. The loop runs on after
// a match: if "ring" precedes "ring_gold" in the table, the category "ring_gold" ends with the
// second sprite.
void BuyerMapIndicatorCategoryBadge::SetCategory(std::string_view category) {
    if (artworkReference == nullptr || categoryIndicator == nullptr) {
        return;
    }
    for (const auto& [key, sprite] : artworkReference->icons) {
        if (category.find(key) != std::string_view::npos) {
            categoryIndicator->sprite = engine::Resources::LoadSprite(sprite);
        }
    }
}

} // namespace Korvadel
