// DiscardInterface: filling the cells, the marking rule and the confirmation.
#include "game/auction/DiscardInterface.h"

#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "game/auction/CountdownTimer.h"
#include "game/destinations/BuyerGroupMapIndicator.h"
#include "game/inventory/ItemCellButton.h"
#include "game/inventory/ItemCellsGroup.h"
#include "game/match/PhaseClock.h"
#include "game/match/RefusalWatch.h"
#include "game/protocol/CommandMessage.h"
#include "game/protocol/GameRoom.h"
#include "game/protocol/ItemListArgs.h"
#include "game/protocol/PlayerState.h"
#include "game/protocol/RoomReference.h"

#include <algorithm>
#include <exception>
#include <fmt/format.h>

namespace Korvadel {

// Lets a player over the item limit mark the surplus cell by cell, then sends the marked ids to
// the server. A set-up fills the cells of the new items and hands their ids to FillCells, which
// puts the other units in the inventory cells and resets the view. Clicks reach SetForDiscard,
// which toggles a mark and decides whether the confirm button shows. A confirm sends both
// commands, closes the view and waits for actionEnded to compare the holdings with _expectedLeft.
// Start must run before a set-up, since closing and restyling reach the cells through
// _allItemCells.
void DiscardInterface::Start() {
    for (ItemCellButton* cell : auctionGainedItems) {
        _allItemCells.push_back(cell);
    }
    if (inventory != nullptr) {
        for (ItemCellButton* cell : inventory->Items) {
            _allItemCells.push_back(cell);
        }
    }
    if (dumpsterGainedItem != nullptr) {
        _allItemCells.push_back(dumpsterGainedItem);
    }
    // Empty slots are dropped once here, because SetConfirmButtonState and Close dereference each
    // cell without a test.
    std::erase(_allItemCells, nullptr);
}

// Looked up afresh on each call and not kept, so callers test for null every time.
PlayerState* DiscardInterface::LocalPlayer() const {
    return roomReference != nullptr ? roomReference->GetPlayerFromClientId(roomReference->ClientId())
                                    : nullptr;
}

std::int32_t DiscardInterface::ItemLimit() const {
    return roomReference != nullptr ? roomReference->ServerGameConfig.gameParameters.itemLimit : 0;
}

// Adds up units, not distinct ids: two of one item and one of another count as 3. Without a player
// the count is 0.
std::int32_t DiscardInterface::CountItems() const {
    std::int32_t count = 0;
    if (const PlayerState* player = LocalPlayer()) {
        for (std::size_t i = 0; i < player->items.Count(); ++i) {
            count += player->items.At(i);
        }
    }
    return count;
}

void DiscardInterface::RefreshBuyers() {
    if (buyerGroupMapIndicator == nullptr) {
        return;
    }
    // The buyers on the map are a display aid: a refresh that fails must not keep the player from
    // discarding.
    try {
        buyerGroupMapIndicator->updateBuyerMap();
    } catch (const std::exception& error) {
        engine::Log::Error("DiscardInterface: the buyers could not be refreshed: {0}", error.what());
    }
}

void DiscardInterface::SetupAuctionDiscard() {
    RefreshBuyers();
    if (bottomHudAnimator != nullptr) {
        bottomHudAnimator->SetTrigger("Discard_Auction");
    }
    std::vector<std::string> newItems;
    if (roomReference != nullptr && roomReference->room != nullptr) {
        const auto& lot = roomReference->room->State().matchState.auction.items;
        for (std::size_t k = 0; k < lot.Count(); ++k) {
            const std::string itemId(lot.At(k));
            // Recorded before the cell is looked for: a lot item without a cell must still be kept
            // out of the older items.
            newItems.push_back(itemId);
            if (k < auctionGainedItems.size() && auctionGainedItems[k] != nullptr) {
                SetupItemForDiscard(auctionGainedItems[k], itemId);
            } else {
                engine::Log::Error("DiscardInterface: no cell for lot item {0} \"{1}\"", k, itemId);
            }
        }
    }
    // Comes after the new cells are filled, because the SetConfirmButtonState call at its end
    // styles each cell by its active and selected flags.
    FillCells(std::move(newItems));
}

void DiscardInterface::SetupDumpsterDiscard() {
    RefreshBuyers();
    if (bottomHudAnimator != nullptr) {
        bottomHudAnimator->SetTrigger("Discard_Dumpster");
    }
    std::vector<std::string> newItems;
    if (const PlayerState* player = LocalPlayer()) {
        newItems.push_back(player->lastDumpsterItem);
        if (dumpsterGainedItem != nullptr) {
            SetupItemForDiscard(dumpsterGainedItem, player->lastDumpsterItem);
        }
    }
    FillCells(std::move(newItems));
}

void DiscardInterface::FillCells(std::vector<std::string> newItems) {
    // A new view makes the last discard's verdict pointless: the holdings have moved on, and a
    // late comparison with the old _expectedLeft could log a failure that never happened.
    _verdictSubscription.Unsubscribe();
    WatchPhase();
    _expectedLeft.clear();
    if (timer != nullptr) {
        // SetTimer takes seconds, so the timeout is divided by 1000 as a float: 2500 becomes 2.5,
        // where integer division would give 2.
        timer->SetTimer(PhaseClock::SecondsLeftOr(
            &PhaseClock::Action,
            static_cast<float>(
                roomReference != nullptr ? roomReference->ServerGameConfig.gameParameters.actionTimeout : 0) /
                1000.0f));
    }
    if (confirmDiscardButton != nullptr) {
        // Each set-up adds the listener again; without the removal, one press after two set-ups
        // would run the confirm twice.
        confirmDiscardButton->onClick.RemoveAllListeners();
        confirmDiscardButton->onClick.AddListener([this] { onConfirmDiscard(); });
    }
    if (expectedDiscardAmount != nullptr) {
        // The surplus in units: 7 held with a limit of 5 shows 2.
        expectedDiscardAmount->text = fmt::format("{0}", CountItems() - ItemLimit());
    }
    _markedForDiscard.clear();
    // The older items: the holdings less one unit for each new item.
    std::vector<std::string> olderItems;
    if (const PlayerState* player = LocalPlayer()) {
        for (std::size_t i = 0; i < player->items.Count(); ++i) {
            const std::string itemId(player->items.KeyAt(i));
            for (std::int32_t n = 0; n < player->items.At(i); ++n) {
                auto found = std::find(newItems.begin(), newItems.end(), itemId);
                if (found != newItems.end()) {
                    // Each new item cancels one unit only, so its entry goes once matched. Holding
                    // two of A and one of B with A new leaves A and B as older items.
                    newItems.erase(found);
                } else {
                    olderItems.push_back(itemId);
                }
            }
        }
    }
    if (inventory == nullptr) {
        return;
    }
    for (std::size_t k = 0; k < inventory->Items.size(); ++k) {
        ItemCellButton* cell = inventory->Items[k];
        if (cell == nullptr) {
            continue;
        }
        // Cells past the last older item are cleared, so nothing from an earlier view stays in
        // them.
        if (k < olderItems.size()) {
            SetupItemForDiscard(cell, olderItems[k]);
        } else {
            cell->ClearItem();
        }
    }
    if (olderItems.size() > inventory->Items.size()) {
        engine::Log::Error("DiscardInterface: {0} older items and only {1} cells", olderItems.size(),
                           inventory->Items.size());
    }
    // Every view opens in the marking state: the instruction shown, the confirm button not yet, whatever
    // the last view was left as.
    SetConfirmButtonState(false);
}

void DiscardInterface::SetupItemForDiscard(ItemCellButton* cell, const std::string& itemId) {
    cell->SetupItem(itemId);
    cell->ActivateDumpItemState();
    // Cells are reused between set-ups. With two listeners a single click would call SetForDiscard
    // twice, marking the cell and unmarking it again.
    cell->onClickItemCell.RemoveAllListeners();
    cell->onClickItemCell.AddListener([this](ItemCellButton* clicked) { SetForDiscard(clicked); });
}

void DiscardInterface::SetForDiscard(ItemCellButton* cell) {
    if (cell == nullptr) {
        return;
    }
    const std::int32_t held = CountItems();
    // Reads the size at each call, so the uses after the toggle below see the new number of marks.
    const auto marked = [this] { return static_cast<std::int32_t>(_markedForDiscard.size()); };
    // Marks are kept per cell and not per id, so two cells with the same item can be marked
    // separately.
    auto position = std::find(_markedForDiscard.begin(), _markedForDiscard.end(), cell);
    const bool isMarked = position != _markedForDiscard.end();
    // With 7 held and a limit of 5, the first two marks pass (5 is below 7, then 6); a third is
    // refused, as 5 >= 7 - 2. A marked cell always gets through, so the choice can still be
    // changed.
    if (ItemLimit() >= held - marked() && !isMarked) {
        return; // enough units are marked: only unmarking is allowed
    }
    if (isMarked) {
        _markedForDiscard.erase(position);
        cell->Unselect();
        cell->ActivateDumpItemState();
    } else {
        _markedForDiscard.push_back(cell);
        cell->DeactivateDumpItemState();
        cell->Select();
    }
    if (expectedDiscardAmount != nullptr) {
        expectedDiscardAmount->text = fmt::format("{0}", CountItems() - marked() - ItemLimit());
    }
    // The same test as the guard above, now after the toggle: unmarking one of two needed marks
    // hides the confirm button again.
    SetConfirmButtonState(ItemLimit() >= CountItems() - marked());
}

// The instruction and the confirm button are never switched on together. Once confirming is
// possible, every cell leaves the dump state; when it is not, active unmarked cells get it back,
// while marked ones keep the look SetForDiscard gave them.
void DiscardInterface::SetConfirmButtonState(bool buttonEnabled) {
    if (discardMessageGroup != nullptr) {
        discardMessageGroup->SetActive(!buttonEnabled);
    }
    if (confirmDiscardButton != nullptr) {
        confirmDiscardButton->gameObject()->SetActive(buttonEnabled);
    }
    for (ItemCellButton* cell : _allItemCells) {
        if (buttonEnabled || !cell->active) {
            cell->DeactivateDumpItemState(); // an empty place has nothing to throw away
        } else if (!cell->selected) {
            cell->ActivateDumpItemState();
        }
    }
}

void DiscardInterface::SendDiscardMessage() {
    std::vector<std::string> items;
    items.reserve(_markedForDiscard.size());
    // One entry per marked cell, so an id marked in two cells is sent twice.
    for (const ItemCellButton* cell : _markedForDiscard) {
        items.push_back(cell->itemId);
    }
    Send("discard_items", &items);
    if (const PlayerState* player = LocalPlayer()) {
        for (const std::string& itemId : items) {
            // try_emplace stores the held count only the first time an id comes up; each mark then
            // takes one off. Three held and two marked gives 3, 2, 1, so 1 is expected to be left.
            auto [entry, added] = _expectedLeft.try_emplace(itemId, player->items.Get(itemId));
            --entry->second;
        }
    }
}

void DiscardInterface::onConfirmDiscard() {
    // Too late: the server throws the surplus away itself (the cheapest) as the phase ends.
    if (RefusalWatch::TooLateToAct(roomReference, "discard_items")) {
        Close();
        return;
    }
    // The discard goes out ahead of "end_action", while the action it belongs to is still open.
    SendDiscardMessage();
    Send("end_action", nullptr);
    if (confirmDiscardButton != nullptr) {
        confirmDiscardButton->gameObject()->SetActive(false);
    }
    // Also drops the phase subscription, so the end of the phase does not close the view a second
    // time.
    Close();
    if (PlayerState* player = LocalPlayer()) {
        _verdictSubscription = player->OnChange.Subscribe([this](net::schema::ChangeList changes) {
            for (const net::schema::Change& change : changes) {
                if (change.field == "actionEnded") {
                    CheckVerdict();
                    return;
                }
            }
        });
    }
}

void DiscardInterface::WatchPhase() {
    // Any earlier watch is dropped even when no room is joined, so a set-up never leaves an old
    // one running.
    _phaseSubscription.Unsubscribe();
    if (roomReference == nullptr || roomReference->room == nullptr) {
        return;
    }
    _phaseSubscription =
        roomReference->room->State().matchState.OnChange.Subscribe([this](net::schema::ChangeList changes) {
            for (const net::schema::Change& change : changes) {
                if (change.field == "turnState" && change.value.AsText() != "ACTION") {
                    Close();
                    return;
                }
            }
        });
}

// Reached from a confirm and from the phase listener. It leaves _expectedLeft and the verdict
// subscription alone, as the verdict comes after the view has closed.
void DiscardInterface::Close() {
    _phaseSubscription.Unsubscribe();
    for (ItemCellButton* cell : _allItemCells) {
        cell->onClickItemCell.RemoveAllListeners();
    }
    if (bottomHudAnimator != nullptr) {
        bottomHudAnimator->SetTrigger("Discard_Close");
    }
}

void DiscardInterface::CheckVerdict() {
    const PlayerState* player = LocalPlayer();
    // A change of actionEnded to false is no verdict: the expectations and the subscription stay
    // for the next change.
    if (player == nullptr || !player->actionEnded || _expectedLeft.empty()) {
        return;
    }
    for (const auto& [itemId, left] : _expectedLeft) {
        const std::int32_t held = player->items.Get(itemId);
        // Only too many units count as a failure. With 1 expected, 3 still held is logged, while 1
        // or 0 passes.
        if (held > left) {
            engine::Log::Error(
                "The server did not take the discard: \"{0}\" still held {1} times, {2} expected", itemId,
                held, left);
        }
    }
    _expectedLeft.clear();
    // Unsubscribing from inside the listener is safe: the signal tolerates it.
    _verdictSubscription.Unsubscribe();
}

// A null `items` sends the bare command, as "end_action" needs; a list goes along as its
// arguments.
void DiscardInterface::Send(const char* command, const std::vector<std::string>* items) {
    if (roomReference == nullptr || roomReference->room == nullptr) {
        engine::Log::Error("Cannot send \"{0}\": no room is joined", command);
        return;
    }
    if (items != nullptr) {
        roomReference->room->Submit(CommandMessage(command, ItemListArgs{*items}));
    } else {
        roomReference->room->Submit(CommandMessage(command));
    }
}

} // namespace Korvadel
