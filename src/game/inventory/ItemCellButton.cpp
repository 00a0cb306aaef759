// ItemCellButton: filling, emptying and the cell's looks.
#include "game/inventory/ItemCellButton.h"

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "game/destinations/BuyerMapIndicatorCategoryBadge.h"
#include "game/profile/ArtworkReference.h"
#include "game/profile/LabelFit.h"
#include "game/profile/MoneyText.h"
#include "game/protocol/PlayerState.h"
#include "game/protocol/RoomReference.h"

#include <fmt/format.h>

#include <stdexcept>

namespace Korvadel {

namespace {
// Turns an item id into what one cell shows, and returns the cell to its empty look. SetupItem
// first resets selection and discard state, then reads the item from the room's configuration and
// writes price, name, badge, background and picture to those widgets that are assigned. The
// remaining methods switch single looks on or off and keep the matching flags, which OnEnable uses
// to bring the animator back in line. The label's own colour and font size have to be remembered
// before the first fill, because fills overwrite them.
void SetShown(engine::Component* component, bool shown) {
    if (component != nullptr) {
        component->gameObject()->SetActive(shown);
    }
}
} // namespace

void ItemCellButton::Awake() {
    RememberLabelLooks();
}

// Runs from both Awake and SetupItem, whichever comes first; the flag turns later calls into
// no-ops, so a buffed colour or a shrunken font size is never stored as the label's own.
void ItemCellButton::RememberLabelLooks() {
    // Once, before any fill changes them: a cell under a closed drawer is filled before its Awake.
    if (_labelLooksKept) {
        return;
    }
    _labelLooksKept = true;
    if (valueIndicator != nullptr) {
        _priceColour = valueIndicator->color;
    }
    if (itemNameIndicator != nullptr) {
        _nameFontSize = itemNameIndicator->fontSize;
    }
}

void ItemCellButton::OnEnable() {
    // The animator forgets nothing while inactive, but its clip only plays on a change, and a change
    // made while the cell was hidden played nothing: flipping the parameter first makes the clip of
    // the current look play now.
    if (animator != nullptr) {
        animator->SetBool(DumpActive, !inDiscardMode);
    }
    // Writes the real value back after the flip above: with inDiscardMode false the parameter goes
    // to true and then to false, which counts as a change.
    if (inDiscardMode) {
        ActivateDumpItemState();
    } else {
        DeactivateDumpItemState();
    }
}

// The resets come before the lookup, so a reused cell drops its old selection and discard offer
// whatever the new item is. The hidden cover is not touched here; only SetHidden changes it.
void ItemCellButton::SetupItem(std::string_view itemIdx) {
    RememberLabelLooks();
    SetActiveState(true);
    Unselect();
    DeactivateDumpItemState();
    if (roomReference == nullptr) {
        throw std::logic_error("ItemCellButton: no room reference");
    }
    const auto& items = roomReference->ServerGameConfig.items;
    if (!items.Contains(itemIdx)) {
        std::string diagnostic = "item key Not Found \n";
        for (const auto& [key, item] : items) {
            diagnostic += "itemDictKey: [";
            diagnostic += key;
            diagnostic += "], itemIdx: [";
            diagnostic += itemIdx;
            diagnostic += "]";
        }
        engine::Log::Line(engine::LogLevel::Info, diagnostic);
    }
    // An id that is not configured ends the fill here, before itemId and the widgets below are
    // written.
    const Scripts::Networking::ItemConfig& item = items.at(itemIdx);
    const PlayerState* player = roomReference->GetLocalPlayer();

    float price = item.value;
    bool buffed = false;
    if (player != nullptr) {
        // Only the first buff entry for the item's category counts. The stored number is an
        // increment on the base price: with a value of 100, a buff of 1 gives 100 * (1 + 1) = 200
        // and a buff of 2 gives 300.
        for (std::size_t i = 0; i < player->buffs.Count(); ++i) {
            if (player->buffs.KeyAt(i) == item.category) {
                price *= static_cast<float>(player->buffs.At(i) + 1);
                buffed = true;
                break;
            }
        }
    }
    if (valueIndicator != nullptr) {
        // The unbuffed branch must set the colour too, because the same cell may have shown a
        // buffed item before.
        valueIndicator->color = buffed ? BuffedPriceColour : _priceColour;
        valueIndicator->text = MoneyText::Format(price);
    }
    if (itemNameIndicator != nullptr) {
        itemNameIndicator->text = item.name;
        // Works from the remembered size, not the label's current one, so repeated fills do not
        // shrink the name step by step. With a remembered size of 24 the two numbers passed are 24
        // and 16.8.
        FitLabelWidth(*itemNameIndicator, _nameFontSize, _nameFontSize * 0.7f);
    }
    if (categoryIndicator != nullptr) {
        categoryIndicator->SetCategory(item.category);
    }
    if (selectedItemBackground != nullptr && artworkReference != nullptr) {
        selectedItemBackground->sprite =
            engine::Resources::LoadSprite(artworkReference->iconBackgrounds.at(item.category));
    }
    itemId = std::string(itemIdx);
    itemSprite = engine::Resources::LoadSprite("Items/" + item.archive);
    // A picture that is not there keeps the previous one; on a cell never filled before that is the
    // placeholder, so the gap is seen.
    if (itemArtwork != nullptr && (!itemSprite.empty() || itemArtwork->sprite.empty())) {
        itemArtwork->sprite = itemSprite;
    }
    // Looked up after DeactivateDumpItemState has run, so on a first fill without an assigned
    // animator that call only resets the flag.
    if (animator == nullptr) {
        animator = gameObject()->GetComponent<engine::Animator>();
    }
}

// The price, badge and picture are hidden rather than wiped, so their last content stays in the
// widgets until the next fill. The empty itemId is what marks the cell as holding nothing.
void ItemCellButton::ClearItem() {
    if (selectedItemBackground != nullptr && artworkReference != nullptr) {
        selectedItemBackground->sprite =
            engine::Resources::LoadSprite(artworkReference->iconBackgrounds.at("empty"));
    }
    itemId.clear();
    SetActiveState(false);
    Unselect();
    DeactivateDumpItemState();
}

// Showing the cell also shows the price again, so a HidePrice meant for a new item has to come
// after SetupItem.
void ItemCellButton::SetActiveState(bool cellActive) {
    SetShown(valueIndicator, cellActive);
    SetShown(categoryIndicator, cellActive);
    SetShown(itemArtwork, cellActive);
    if (emptyCellImage != nullptr) {
        emptyCellImage->SetActive(!cellActive);
    }
    active = cellActive;
}

void ItemCellButton::SetHidden(bool hidden) {
    if (hiddenCellImage != nullptr) {
        hiddenCellImage->SetActive(hidden);
    }
}

void ItemCellButton::Select() {
    selected = true;
    if (selectedItemOverlay != nullptr) {
        selectedItemOverlay->SetActive(true);
    }
}

void ItemCellButton::Unselect() {
    selected = false;
    if (selectedItemOverlay != nullptr) {
        selectedItemOverlay->SetActive(false);
    }
}

// The flag is set even without an animator, so that OnEnable can apply the look later.
void ItemCellButton::ActivateDumpItemState() {
    if (animator != nullptr) {
        animator->SetBool(DumpActive, true);
    }
    inDiscardMode = true;
}

void ItemCellButton::DeactivateDumpItemState() {
    if (animator != nullptr) {
        animator->SetBool(DumpActive, false);
    }
    inDiscardMode = false;
}

void ItemCellButton::ShowPrice() {
    SetShown(valueIndicator, true);
}

void ItemCellButton::HidePrice() {
    SetShown(valueIndicator, false);
}

// Listeners receive the cell itself and can read itemId from it; an empty cell raises the event as
// well.
void ItemCellButton::OnClick() {
    onClickItemCell.Invoke(this);
}

} // namespace Korvadel
