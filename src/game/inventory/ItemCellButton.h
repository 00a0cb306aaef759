// ItemCellButton: the one widget that shows a single item anywhere in the game: price (with the local
// player's category buff), name, category badge and background, picture, and the empty, selected,
// hidden and offered-for-discard looks.
#pragma once

#include "engine/Animator.h"
#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Sprite.h"
#include "game/inventory/ItemCellCallback.h"

#include <string>
#include <string_view>

namespace engine {
class GameObject;
class Image;
class Label;
} // namespace engine

namespace Korvadel::Scripts::Networking {
struct RoomReference;
} // namespace Korvadel::Scripts::Networking

namespace Korvadel {

class BuyerMapIndicatorCategoryBadge;
struct ArtworkReference;

class ItemCellButton : public engine::Component {
public:
    // The discard offer's boolean parameter.
    static inline const int DumpActive = engine::Animator::StringToHash("DumpActive");
    // The price colour of an item the player has a buff for.
    static constexpr engine::Color BuffedPriceColour{46, 160, 67, 255};

    engine::Label* valueIndicator = nullptr;                     // the price
    BuyerMapIndicatorCategoryBadge* categoryIndicator = nullptr; // the category badge
    engine::Image* itemArtwork = nullptr;                        // the item's picture
    Scripts::Networking::RoomReference* roomReference = nullptr; //
    engine::Label* itemNameIndicator = nullptr;                  // the item's name
    engine::GameObject* selectedItemOverlay = nullptr;           // the selection mark
    engine::Image* selectedItemBackground = nullptr;             // the category background
    engine::GameObject* emptyCellImage = nullptr;                // shown while empty
    engine::GameObject* hiddenCellImage = nullptr;               // the cover of a hidden item
    const ArtworkReference* artworkReference = nullptr;          // backgrounds by category and "empty"
    ItemCellCallback onClickItemCell;                            // raised with this cell on a click
    engine::Animator* animator = nullptr; // taken from the cell's object at the first fill if not set
    engine::Sprite itemSprite;            // the picture loaded for the current item
    bool active = false;                  // the cell holds an item
    bool selected = false;                // the selection mark is shown
    std::string itemId;                   // "" while empty
    bool inDiscardMode = false;           // offered for discard

    // Fills the cell with the configured item `itemIdx`. An id missing from the configuration logs the
    // list of configured ids and throws (the cell is left in the filled look with no item data).
    void SetupItem(std::string_view itemIdx);
    void ClearItem();
    void SetActiveState(bool cellActive);
    void SetHidden(bool hidden);
    void Select();
    void Unselect();
    void ActivateDumpItemState();
    void DeactivateDumpItemState();
    void ShowPrice();
    void HidePrice();
    // Bound to the cell's button: raises onClickItemCell with this cell.
    void OnClick();

protected:
    void Awake() override;
    void OnEnable() override;

private:
    void TakeLabelStyle();

    bool _labelStyleTaken = false;
    engine::Color _priceColour{}; // the label's own colour, for items without a buff
    float _nameFontSize = 24.0f;  // the name label's own size; a long name is set smaller to fit
};

} // namespace Korvadel
