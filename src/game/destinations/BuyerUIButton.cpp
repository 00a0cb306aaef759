// BuyerUIButton: a sell slot's category, item and click.
#include "game/destinations/BuyerUIButton.h"

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "game/destinations/BuyerMapIndicatorCategoryBadge.h"
#include "game/destinations/BuyerPopup.h"
#include "game/profile/ArtworkReference.h"

namespace Korvadel {

// Keeps one slot's state in selectedItem and shows or hides the item picture to match. Setup
// empties the slot before giving it a category. A click on a filled slot passes the held cell
// index to the popup's UnselectItemFromItemIndex and does not clear the slot itself.
void BuyerUIButton::SetupBuyerUiButton(std::string_view category) {
    // Emptied first, so an item placed for the previous category is not carried over into the new
    // one.
    Unselect();
    expectedCategory = std::string(category);
    if (BuyerMapIndicatorCategoryBadge != nullptr) {
        BuyerMapIndicatorCategoryBadge->SetCategory(category);
    }
    if (itemBackground != nullptr && artworkReference != nullptr) {
        if (const engine::Color* colour = artworkReference->iconColors.Find(category)) {
            itemBackground->color = *colour;
        }
    }
}

void BuyerUIButton::SelectItem(std::int32_t itemIndex) {
    selectedItem = itemIndex;
    if (itemImage != nullptr) {
        itemImage->gameObject()->SetActive(true);
    }
}

void BuyerUIButton::Unselect() {
    selectedItem = -1;
    if (itemImage != nullptr) {
        itemImage->gameObject()->SetActive(false);
    }
}

void BuyerUIButton::OnCLick() {
    if (selectedItem != -1 && BuyerPopup != nullptr) {
        BuyerPopup->UnselectItemFromItemIndex(selectedItem);
    }
}

} // namespace Korvadel
