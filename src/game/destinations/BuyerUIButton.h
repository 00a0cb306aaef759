// BuyerUIButton: one slot of the selected buyer in the sell popup: the category it takes (badge and
// colour) and the item placed in it, which a click takes out again.
#pragma once

#include "engine/Component.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {
class Image;
}

namespace Korvadel {

class BuyerMapIndicatorCategoryBadge;
class BuyerPopup;
struct ArtworkReference;

class BuyerUIButton : public engine::Component {
public:
    std::int32_t selectedItem = -1; // index into the popup's itemCells of the item placed; -1: empty
    std::string expectedCategory;   // the category this slot takes
    ::Korvadel::BuyerMapIndicatorCategoryBadge* BuyerMapIndicatorCategoryBadge = nullptr;
    ::Korvadel::BuyerPopup* BuyerPopup = nullptr;
    engine::Image* itemImage = nullptr;      // the placed item's picture; hidden while empty
    engine::Image* itemBackground = nullptr; // tinted with the category colour
    const ArtworkReference* artworkReference = nullptr;

    // Empties the slot and makes it take `category`. A category without a colour keeps the tint.
    void SetupBuyerUiButton(std::string_view category);
    // Holds cell `itemIndex` (the popup has set the picture).
    void SelectItem(std::int32_t itemIndex);
    void Unselect();
    // Bound to the slot's click: a filled slot gives its item back; an empty one ignores the click.
    void OnCLick();
};

} // namespace Korvadel
