// HudInventoryCategory: one counter.
#include "game/inventory/HudInventoryCategory.h"

#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Resources.h"
#include "game/profile/ArtworkReference.h"

#include <fmt/format.h>

namespace Korvadel {

// Fills one counter, the number first and the artwork after it, so a category missing from the
// artwork tables still shows its quantity before the lookup throws.
void HudInventoryCategory::Setup(std::string_view category, std::int32_t quantity) {
    if (quantityText != nullptr) {
        quantityText->text = fmt::format("{0}", quantity);
    }
    // Without artwork tables the counter keeps its present colour and badge.
    if (ArtworkReference == nullptr) {
        return;
    }
    if (background != nullptr) {
        background->color = ArtworkReference->iconColors.at(category);
    }
    if (badge != nullptr) {
        badge->sprite = engine::Resources::LoadSprite(ArtworkReference->icons.at(category));
    }
}

} // namespace Korvadel
