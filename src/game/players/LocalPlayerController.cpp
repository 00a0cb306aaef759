// LocalPlayerController: the drawer and the inventory redraw.
#include "game/players/LocalPlayerController.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "game/auction/AuctionSliderGroup.h"
#include "game/inventory/ItemCellButton.h"
#include "game/inventory/ItemCellsGroup.h"
#include "game/protocol/PlayerState.h"
#include "game/protocol/RoomReference.h"

#include <string>
#include <vector>

namespace Korvadel {

// Drives the inventory drawer through animator triggers and redraws its cells from the local
// player's item counts. OpenInventory and ToggleInventory share two flags: the lock stops both of
// them, and the open flag changes even when there is no animator, so the drawer's state does not
// depend on the animation. The discard and bid triggers touch neither flag. SetupDecisionState
// runs the base set-up first and then ResetInventory, which reads the player through
// roomReference.
void LocalPlayerController::OpenInventory() {
    if (isInventoryOpen || isInventoryLocked) {
        return;
    }
    if (animator != nullptr) {
        animator->SetTrigger("Show_Inventory");
    }
    isInventoryOpen = true;
}

void LocalPlayerController::ToggleInventory() {
    if (isInventoryLocked) {
        return;
    }
    if (!isInventoryOpen) {
        OpenInventory();
        return;
    }
    // Closing has no trigger name of its own here: it fires whatever previousState holds at this
    // moment.
    if (animator != nullptr) {
        animator->SetTrigger(previousState);
    }
    isInventoryOpen = false;
}

void LocalPlayerController::ShowDumpsterDiscard() {
    if (animator != nullptr) {
        animator->SetTrigger(DiscardDumpster);
    }
}

void LocalPlayerController::ShowAuctionDiscard() {
    if (animator != nullptr) {
        animator->SetTrigger(DiscardAuction);
    }
}

void LocalPlayerController::OpenBidSlider() {
    if (animator != nullptr) {
        animator->SetTrigger(ShowAuctionSliders);
    }
}

AuctionSliderGroup* LocalPlayerController::GetAuctionSliderGroup() const {
    if (auctionSliderGroup != nullptr) {
        return auctionSliderGroup;
    }
    return animator != nullptr ? animator->gameObject()->GetComponentInChildren<AuctionSliderGroup>(true)
                               : nullptr;
}

void LocalPlayerController::ResetInventory() {
    // Without a room reference the cells keep what they show, whereas a room without a local
    // player yields an empty list and so clears them.
    if (roomReference == nullptr) {
        return;
    }
    const PlayerState* player = roomReference->GetLocalPlayer();
    std::vector<std::string> owned;
    if (player != nullptr) {
        for (std::size_t i = 0; i < player->items.Count(); ++i) {
            const std::string key(player->items.KeyAt(i));
            const std::int32_t count = player->items.At(i);
            engine::Log::Info("Item Count: {0} : {1}", key, count);
            // A count of zero or less adds nothing. Counts of 2 and 1 for two ids give three
            // entries, so of five cells the first three are set up and the last two cleared.
            for (std::int32_t n = 0; n < count; ++n) {
                owned.push_back(key);
            }
        }
    }
    if (inventory == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < inventory->Items.size(); ++i) {
        ItemCellButton* cell = inventory->Items[i];
        if (cell == nullptr) {
            continue;
        }
        if (i < owned.size()) {
            cell->SetupItem(owned[i]);
        } else {
            cell->ClearItem();
        }
    }
}

void LocalPlayerController::SetupDecisionState() {
    EnemyPlayerController::SetupDecisionState();
    ResetInventory();
}

} // namespace Korvadel
