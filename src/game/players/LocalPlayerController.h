// LocalPlayerController: the local player's figure and bottom HUD: the figure of every player plus the
// inventory drawer (open, close, lock) and the redraw of its item cells at every decision phase.
#pragma once

#include "game/players/EnemyPlayerController.h"

namespace Korvadel {

class AuctionSliderGroup;
class ItemCellsGroup;

class LocalPlayerController : public EnemyPlayerController {
public:
    static inline const int DiscardDumpster = engine::Animator::StringToHash("Discard_Dumpster");
    static inline const int DiscardAuction = engine::Animator::StringToHash("Discard_Auction");
    static inline const int ShowAuctionSliders = engine::Animator::StringToHash("Show_Auction_Sliders");

    ItemCellsGroup* inventory = nullptr; // the drawer's item cells
    bool isInventoryOpen = false;
    // The drawer refuses to open or toggle while set; the game controller clears it after every turn
    // change.
    bool isInventoryLocked = false;
    AuctionSliderGroup* auctionSliderGroup = nullptr; // optional: the bid controls, when not under the HUD

    void OpenInventory();
    void ToggleInventory();
    void LockInventory() { isInventoryLocked = true; }
    void UnlockInventory() { isInventoryLocked = false; }
    ItemCellsGroup* GetInventory() const { return inventory; }
    // The HUD's bid controls: `auctionSliderGroup` when the scene set it, else the first found under the
    // animator's object, inactive ones included; nullptr when there are none.
    AuctionSliderGroup* GetAuctionSliderGroup() const;
    void ShowDumpsterDiscard();
    void ShowAuctionDiscard();
    void OpenBidSlider();
    // Fills the cells in order from the owned item list (each id repeated by its count) and empties the
    // rest; logs "Item Count: {0} : {1}" per item id.
    void ResetInventory();
    // The figure's decision set-up, then the inventory redraw.
    void SetupDecisionState() override;
};

} // namespace Korvadel
