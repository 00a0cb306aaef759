// BuyerPopup: opening, buyer selection, placing items in the slots, the total, the sale and the close.
#include "game/destinations/BuyerPopup.h"

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "game/analytics/AnalyticsController.h"
#include "game/auction/CountdownTimer.h"
#include "game/destinations/BuyerButton.h"
#include "game/destinations/BuyerCharactersConfig.h"
#include "game/destinations/BuyerOffer.h"
#include "game/destinations/BuyerUIButton.h"
#include "game/inventory/ItemCellButton.h"
#include "game/inventory/ItemCellsGroup.h"
#include "game/match/PhaseClock.h"
#include "game/match/RefusalWatch.h"
#include "game/players/LocalPlayerController.h"
#include "game/profile/MoneyText.h"
#include "game/profile/SoundReference.h"
#include "game/protocol/CommandMessage.h"
#include "game/protocol/GameRoom.h"
#include "game/protocol/PlayerState.h"
#include "game/protocol/RoomReference.h"

#include <algorithm>
#include <exception>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <utility>

namespace Korvadel {

using Scripts::Networking::BuyerConfig;
using Scripts::Networking::ItemConfig;

// Every part of the popup is rebuilt here from the current room state, so nothing needs preparing
// before activation. The steps depend on each other: itemCells has to be filled before SetupItems
// can put items and click listeners on it.
void BuyerPopup::OnEnable() {
    analyticsController = &Networking::AnalyticsController::Get();
    localPlayerController = engine::FindObjectOfType<LocalPlayerController>();
    // The popup's own tray wins over the local player's drawer. With neither at hand itemCells
    // keeps what it held, and the steps below work on that list.
    ItemCellsGroup* cells = inventory;
    if (cells == nullptr && localPlayerController != nullptr) {
        cells = localPlayerController->inventory;
    }
    if (cells != nullptr) {
        cells->Reset();
        itemCells = cells->Items;
    }
    if (animator != nullptr) {
        animator->SetTrigger(Show);
    }
    if (noBuyerSelectedText != nullptr) {
        noBuyerSelectedText->gameObject()->SetActive(true);
    }
    SetupBuyers();
    SetupItems();
    if (buyerUi != nullptr) {
        buyerUi->SetActive(false);
    }
    // With -1 the refresh on the next line finds no buyer and disables the sell button, and the
    // placing methods return at once, so clicking an item cell before a buyer is chosen places
    // nothing.
    _buyerNumber = -1;
    UpdateSellButtonAndValue();
    if (roomReference != nullptr && roomReference->room != nullptr) {
        _matchSubscription = roomReference->room->State().matchState.OnChange.Subscribe(
            [this](net::schema::ChangeList changes) { MatchStateOnOnChange(changes); });
        if (timer != nullptr) {
            // actionTimeout is divided by 1000 because the timer works in seconds: a configured
            // 45000 becomes 45.0.
            timer->SetTimer(PhaseClock::SecondsLeftOr(
                &PhaseClock::Action,
                static_cast<float>(roomReference->ServerGameConfig.gameParameters.actionTimeout) / 1000.0f));
        }
    }
}

// Undoes the subscriptions made on opening. The verdict subscription is deliberately not touched
// here: a sale closes the popup at once, while its outcome is only read when the action ends,
// after this has run.
void BuyerPopup::OnDisable() {
    _matchSubscription.Unsubscribe();
    // Handles and cells are paired by index, so itemCells must not be reordered or replaced
    // between SetupItems and this loop. Both sizes are checked because the handle list is empty
    // until SetupItems has run.
    for (std::size_t i = 0; i < itemCells.size() && i < _cellListeners.size(); ++i) {
        if (itemCells[i] != nullptr) {
            itemCells[i]->onClickItemCell.RemoveListener(_cellListeners[i]);
        }
    }
    _cellListeners.clear();
}

// Buyers are keyed by their position written as decimal text, so position 2 reads the key "2". A
// negative position or a missing room gives an empty id.
std::string BuyerPopup::BuyerIdAt(std::int32_t position) const {
    if (roomReference == nullptr || roomReference->room == nullptr || position < 0) {
        return {};
    }
    return std::string(
        roomReference->room->State().matchState.buyersState.buyers.Get(std::to_string(position)));
}

// Walks the positions 0 to count - 1, which relies on the offered buyers being keyed without gaps.
// One buyer that fails does not stop the others, and the method ends by deciding whether the "no
// offer" feedback is needed.
void BuyerPopup::SetupBuyers() {
    if (roomReference == nullptr || roomReference->room == nullptr) {
        return;
    }
    const auto& offered = roomReference->room->State().matchState.buyersState.buyers;
    const auto count = static_cast<std::int32_t>(offered.Count());
    bool anyEnabled = false;
    for (std::int32_t p = 0; p < static_cast<std::int32_t>(buyerButtons.size()); ++p) {
        BuyerButton* button = buyerButtons[static_cast<std::size_t>(p)];
        if (button != nullptr) {
            // With five buttons and three buyers, positions 0 to 2 are shown and 3 and 4 are
            // hidden. Running over the buttons first also covers those the buyer loop below never
            // reaches.
            button->gameObject()->SetActive(p < count); // a seat without a buyer this turn is not shown
        }
    }
    for (std::int32_t p = 0; p < count; ++p) {
        const std::string buyerId = BuyerIdAt(p);
        if (p >= static_cast<std::int32_t>(buyerButtons.size()) ||
            buyerButtons[static_cast<std::size_t>(p)] == nullptr) {
            engine::Log::Error("BuyerPopup: no button for the buyer \"{0}\" at {1}", buyerId, p);
            // Skipping here also leaves out the picture and the anyEnabled test, so a buyer
            // without a button cannot keep the feedback hidden.
            continue;
        }
        BuyerButton* button = buyerButtons[static_cast<std::size_t>(p)];
        button->BuyerPopup = this;
        // A buyer the configuration does not know is shown disabled; the others stay usable.
        try {
            button->SetupBuyer(p, buyerId);
        } catch (const std::exception& error) {
            engine::Log::Error("BuyerPopup: cannot show the buyer \"{0}\": {1}", buyerId, error.what());
            button->IsActive = false;
            if (button->button != nullptr) {
                button->button->interactable = false;
            }
        }
        // Find gives null for an unknown id, so the buyer just disabled in the handler above
        // passes through here without a second failure.
        const BuyerConfig* buyer = roomReference->ServerGameConfig.buyers.Find(buyerId);
        if (buyer != nullptr && buyerCharactersConfig != nullptr) {
            engine::Sprite sprite = buyerCharactersConfig->GetSpriteByAssetName(buyer->asset);
            const auto slot = static_cast<std::size_t>(p);
            // An empty sprite means that no character matched the asset name; the picture then
            // keeps what it shows instead of going blank.
            if (!sprite.empty() && slot < buyerChars.size() && buyerChars[slot] != nullptr) {
                buyerChars[slot]->sprite = std::move(sprite);
            }
        }
        anyEnabled = anyEnabled || button->IsActive;
    }
    if (noOfferFeedback != nullptr) {
        // Shown when each buyer's button is inactive, and also when no buyer is offered at all,
        // since anyEnabled then stays false.
        noOfferFeedback->SetActive(!anyEnabled);
    }
}

// Puts one physical item in each cell, in the order of the owned list: two units of "a" and one of
// "b" fill cells 0 and 1 with "a" and cell 2 with "b". From here on a unit is known by its cell
// index, because ids can repeat. Units beyond the number of cells get no cell and cannot be
// placed. Without a local player the list is empty and the cells are cleared.
void BuyerPopup::SetupItems() {
    const PlayerState* player = roomReference != nullptr ? roomReference->GetLocalPlayer() : nullptr;
    std::vector<std::string> owned;
    if (player != nullptr) {
        for (std::size_t i = 0; i < player->items.Count(); ++i) {
            engine::Log::Info("Item Count: {0} : {1}", player->items.KeyAt(i), player->items.At(i));
        }
        owned = BuyerOffer::OwnedItemList(*player);
    }
    // Sized to match itemCells so that OnDisable can pair them by index; 0 stays in place for
    // cells that get no listener.
    _cellListeners.assign(itemCells.size(), 0);
    for (std::size_t i = 0; i < itemCells.size(); ++i) {
        ItemCellButton* cell = itemCells[i];
        if (cell == nullptr) {
            continue;
        }
        if (i >= owned.size()) {
            cell->ClearItem();
            continue;
        }
        // An item the configuration does not know leaves its cell empty; the rest of the bag is usable.
        try {
            cell->SetupItem(owned[i]);
        } catch (const std::exception& error) {
            engine::Log::Error("BuyerPopup: cannot show the item \"{0}\": {1}", owned[i], error.what());
            cell->ClearItem();
            continue;
        }
        // Reached only once the item is set up, so cleared cells do not get a listener.
        _cellListeners[i] = cell->onClickItemCell.AddListener(
            [this](ItemCellButton* clicked) { OnItemCellButtonClick(clicked); });
    }
}

void BuyerPopup::SelectBuyer(std::int32_t index) {
    // Set before the slots are prepared, because the price refresh and the automatic placing
    // called from there both read _buyerNumber.
    _buyerNumber = index;
    if (buyerUi != nullptr) {
        buyerUi->SetActive(true);
    }
    SetupSelectedBuyer(BuyerIdAt(index));
    if (animator != nullptr) {
        // Only the first three positions have an animation; a higher index selects the buyer
        // without one.
        if (index == 0) {
            animator->SetTrigger(SelectBuyer1);
        } else if (index == 1) {
            animator->SetTrigger(SelectBuyer2);
        } else if (index == 2) {
            animator->SetTrigger(SelectBuyer3);
        }
    }
    // The drawer only matters when its cells are the ones in use; the popup's own tray is on screen.
    if (inventory == nullptr && localPlayerController != nullptr) {
        localPlayerController->OpenInventory();
    }
}

// Moves the slots from the previous buyer to this one in a fixed order: clear slots and cells,
// refresh the price, look up the new buyer, set up its slots, then place the best items.
void BuyerPopup::SetupSelectedBuyer(std::string_view buyerIdx) {
    if (noBuyerSelectedText != nullptr) {
        noBuyerSelectedText->gameObject()->SetActive(false);
    }
    // The slots of the buyer before go first, so that a buyer that cannot be shown leaves no sale of
    // the old slots under the new buyer's name.
    for (BuyerUIButton* slot : buyerUiButtons) {
        slot->Unselect();
    }
    for (ItemCellButton* cell : itemCells) {
        if (cell != nullptr && cell->active && cell->selected) {
            cell->Unselect();
        }
    }
    // With no slots in use the refresh below cannot count the sale as complete, so the sell button
    // is disabled before the lookup that may throw.
    _slotsInUse = 0;
    _tooManyWanted = false;
    UpdateSellButtonAndValue();
    const BuyerConfig& buyer = roomReference->ServerGameConfig.buyers.at(buyerIdx);
    const auto slots = static_cast<std::int32_t>(buyerUiButtons.size());
    const auto wanted = static_cast<std::int32_t>(buyer.categories.size());
    // With four slots, a buyer wanting three items uses three. With four slots and six wanted,
    // four are used and _tooManyWanted keeps the sell button disabled even when all four are
    // filled.
    _slotsInUse = std::min(slots, wanted);
    // The server takes a sale only with one item per wanted category: a buyer who wants more than the
    // popup can hold cannot be sold to.
    _tooManyWanted = wanted > slots;
    if (_tooManyWanted) {
        engine::Log::Error("BuyerPopup: the buyer \"{0}\" wants {1} items and there are {2} slots", buyerIdx,
                           wanted, slots);
    }
    for (std::int32_t k = 0; k < slots; ++k) {
        BuyerUIButton* slot = buyerUiButtons[static_cast<std::size_t>(k)];
        slot->gameObject()->SetActive(k < _slotsInUse);
        if (k < _slotsInUse) {
            slot->SetupBuyerUiButton(buyer.categories[static_cast<std::size_t>(k)]);
        }
    }
    UpdateSellButtonAndValue();
    SelectBestBuyerItens();
}

// Greedy choice: the slots are walked in display order and each takes the most valuable remaining
// unit of its category. Say the slots want A, A, B and cells 0, 1, 2 hold A worth 10, B worth 30,
// A worth 25. Sorted by value the cells are 1, 2, 0, so the first slot gets cell 2, the second
// cell 0 and the third cell 1.
void BuyerPopup::SelectBestBuyerItens() {
    if (_buyerNumber < 0 || roomReference == nullptr) {
        return;
    }
    const auto& items = roomReference->ServerGameConfig.items;
    struct Candidate {
        std::int32_t cell;
        const ItemConfig* item;
    };
    std::vector<Candidate> candidates;
    for (std::size_t i = 0; i < itemCells.size(); ++i) {
        if (itemCells[i] != nullptr && !itemCells[i]->itemId.empty()) {
            if (const ItemConfig* item = items.Find(itemCells[i]->itemId)) {
                candidates.push_back({static_cast<std::int32_t>(i), item});
            }
        }
    }
    // The sort is stable, so units of equal value keep their cell order. Values are compared
    // uncut, although the price counts whole parts only: 19.9 goes before 19.5 while both add 19.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.item->value > b.item->value; });
    std::vector<bool> taken(candidates.size(), false);
    for (std::int32_t k = 0; k < _slotsInUse; ++k) {
        const BuyerUIButton* slot = buyerUiButtons[static_cast<std::size_t>(k)];
        for (std::size_t c = 0; c < candidates.size(); ++c) {
            if (!taken[c] && candidates[c].item->category == slot->expectedCategory) {
                // The call picks the first free slot of the category itself. As this loop goes
                // through the slots in the same order, that is slot k.
                TryToPlaceItemFromItemIndex(candidates[c].cell);
                taken[c] = true;
                break;
            }
        }
    }
}

// Used by both the automatic filling and the clicks. The item goes into the first slot in use that
// wants its category and is still empty, marked by selectedItem being -1. A filled slot is not
// replaced: the player has to take its item out first, and until then only a sound answers the
// click.
void BuyerPopup::TryToPlaceItemFromItemIndex(std::int32_t selectedItem) {
    if (_buyerNumber < 0 || selectedItem < 0 || selectedItem >= static_cast<std::int32_t>(itemCells.size())) {
        return;
    }
    ItemCellButton* cell = itemCells[static_cast<std::size_t>(selectedItem)];
    if (cell == nullptr || !cell->active) {
        return;
    }
    const ItemConfig& item = roomReference->ServerGameConfig.items.at(cell->itemId);
    BuyerUIButton* free = nullptr;
    for (std::int32_t k = 0; k < _slotsInUse; ++k) {
        BuyerUIButton* slot = buyerUiButtons[static_cast<std::size_t>(k)];
        if (slot->expectedCategory == item.category && slot->selectedItem == -1) {
            free = slot;
            break;
        }
    }
    if (free != nullptr) {
        SelectItem(selectedItem, free);
    } else {
        PlaySound("button_choose_destiny");
    }
    UpdateSellButtonAndValue();
}

// Links slot and cell in both directions: the slot remembers the cell index, and the cell is
// marked as selected. Both must change together, because pricing reads the slot while the next
// click on the cell looks at its mark.
void BuyerPopup::SelectItem(std::int32_t selectedItem, BuyerUIButton* buyerUiButton) {
    ItemCellButton* cell = itemCells[static_cast<std::size_t>(selectedItem)];
    if (buyerUiButton->itemImage != nullptr) {
        buyerUiButton->itemImage->sprite = cell->itemSprite;
    }
    buyerUiButton->SelectItem(selectedItem);
    cell->Select();
    PlaySound("gameplay_earn_item");
}

// The reverse of SelectItem: it frees the slot that holds this cell index and removes the cell's
// mark, then refreshes the price, which also disables the sell button as a slot in use is now
// empty.
void BuyerPopup::UnselectItemFromItemIndex(std::int32_t itemIndex) {
    for (BuyerUIButton* slot : buyerUiButtons) {
        if (slot->selectedItem == itemIndex) {
            slot->Unselect();
        }
    }
    if (itemIndex >= 0 && itemIndex < static_cast<std::int32_t>(itemCells.size()) &&
        itemCells[static_cast<std::size_t>(itemIndex)] != nullptr) {
        itemCells[static_cast<std::size_t>(itemIndex)]->Unselect();
    }
    UpdateSellButtonAndValue();
}

void BuyerPopup::OnItemCellButtonClick(ItemCellButton* itemCellButton) {
    if (itemCellButton == nullptr || !itemCellButton->active) {
        return;
    }
    // The slots store indexes, so the clicked cell is turned back into its position; a cell
    // outside itemCells is ignored.
    const auto found = std::find(itemCells.begin(), itemCells.end(), itemCellButton);
    if (found == itemCells.end()) {
        return;
    }
    const auto index = static_cast<std::int32_t>(found - itemCells.begin());
    if (!itemCellButton->selected) {
        TryToPlaceItemFromItemIndex(index);
    } else {
        UnselectItemFromItemIndex(index);
        PlaySound("gameplay_discard_item");
    }
}

void BuyerPopup::UpdateSellButtonAndValue() {
    const BuyerConfig* buyer = nullptr;
    if (_buyerNumber >= 0 && roomReference != nullptr) {
        buyer = roomReference->ServerGameConfig.buyers.Find(BuyerIdAt(_buyerNumber));
    }
    // Without a known buyer only the button changes; _total and its text keep their last values.
    if (buyer == nullptr) {
        if (sellButton != nullptr) {
            sellButton->interactable = false;
        }
        return;
    }
    // The slot count is tested as well, since a buyer with no slots in use would otherwise pass as
    // complete with nothing to sell.
    bool complete = !_tooManyWanted && _slotsInUse > 0;
    std::vector<std::string> items;
    for (std::int32_t k = 0; k < _slotsInUse; ++k) {
        const BuyerUIButton* slot = buyerUiButtons[static_cast<std::size_t>(k)];
        if (slot->selectedItem == -1) {
            complete = false;
            continue;
        }
        items.push_back(itemCells[static_cast<std::size_t>(slot->selectedItem)]->itemId);
    }
    const PlayerState* player = roomReference->GetLocalPlayer();
    // The offer is built anew from the player record each time, so the buffs are the current ones.
    // Without a player there are no buffs, and items count at their plain whole value.
    const BuyerOffer offer = player != nullptr
                                 ? BuyerOffer::FromPlayer(roomReference->ServerGameConfig, *player)
                                 : BuyerOffer(roomReference->ServerGameConfig, {}, {});
    _total = offer.Price(*buyer, items);
    if (analyticsController != nullptr) {
        analyticsController->buyerTotalValue = _total;
        // The second figure leaves out the buyer's bonus as well as the buffs; in the example
        // above it is 19 against 77.
        analyticsController->buyerTotalValueNoBoost = offer.PlainSum(items);
    }
    if (totalValueText != nullptr) {
        totalValueText->text = MoneyText::Format(_total);
    }
    if (sellButton != nullptr) {
        sellButton->interactable = complete;
    }
}

void BuyerPopup::OnSellButtonPress() {
    // The control is only usable with every slot filled; a press that comes anyway sells nothing.
    if (sellButton != nullptr && !sellButton->interactable) {
        engine::Log::Error("BuyerPopup: sell pressed with the slots not all filled");
        return;
    }
    if (RefusalWatch::TooLateToAct(roomReference, "sell_items")) {
        ClosePopup();
        return;
    }
    SaleArgs sale;
    // Relies on each slot in use being filled: the -1 of an empty slot would turn into a huge
    // index in the cast. The button check at the top is what ensures this, as the button is
    // enabled only for a complete set.
    for (std::int32_t k = 0; k < _slotsInUse; ++k) {
        const BuyerUIButton* slot = buyerUiButtons[static_cast<std::size_t>(k)];
        sale.items.push_back(itemCells[static_cast<std::size_t>(slot->selectedItem)]->itemId);
    }
    sale.buyerId = BuyerIdAt(_buyerNumber);
    if (analyticsController != nullptr) {
        analyticsController->buyerUsed = sale.buyerId;
        const PlayerState* player = roomReference != nullptr ? roomReference->GetLocalPlayer() : nullptr;
        analyticsController->buyerMoneyBefore = player != nullptr ? player->money : 0;
    }
    engine::Log::Info("Selling to buyer {0}: {1} for ${2}", sale.buyerId, fmt::join(sale.items, ","), _total);
    // Must come before the command is submitted, so that the money is recorded as it was before
    // the sale and no change is missed. It also needs buyerId before sale is moved into the
    // message.
    WatchVerdict(sale.buyerId, _total);
    if (roomReference == nullptr || roomReference->room == nullptr) {
        engine::Log::Error("Cannot send \"sell_items\": no room is joined");
    } else {
        roomReference->room->Submit(CommandMessage("sell_items", std::move(sale)));
    }
    // Sent after the sale, because a sale arriving once the action has ended comes too late.
    Send("end_action");
    ClosePopup();
}

void BuyerPopup::OnClosePopupButtonPress() {
    // When it is too late to act nothing is sent, but the popup closes either way.
    if (!RefusalWatch::TooLateToAct(roomReference, "end_action")) {
        Send("end_action");
    }
    ClosePopup();
}

void BuyerPopup::ClosePopup() {
    // Only deactivates the object. It has to stay alive, because the verdict callback holds a
    // pointer to this popup and may run after the close.
    gameObject()->SetActive(false);
}

// Closes the popup when the turn leaves the ACTION state by itself, without sending a command.
// Changes to other fields are ignored.
void BuyerPopup::MatchStateOnOnChange(net::schema::ChangeList changes) {
    for (const net::schema::Change& change : changes) {
        if (change.field == "turnState" && change.value.AsText() != "ACTION") {
            ClosePopup();
            return;
        }
    }
}

void BuyerPopup::WatchVerdict(const std::string& buyerId, std::int32_t shown) {
    // A watch left from an earlier sale is dropped first, so its callback cannot judge by the
    // money and turn recorded for this one.
    _verdictSubscription.Unsubscribe();
    PlayerState* player = roomReference != nullptr ? roomReference->GetLocalPlayer() : nullptr;
    if (player == nullptr || roomReference->room == nullptr) {
        return;
    }
    // The action already over (the server ended it when the phase ran out): the sale comes too late,
    // and the next end of an action is another turn's, whose money says nothing of this sale.
    if (player->actionEnded) {
        engine::Log::Error("The server did not take the sale to buyer {0} (${1} shown): the action had ended",
                           buyerId, shown);
        return;
    }
    const MatchState& match = roomReference->room->State().matchState;
    _moneyBeforeSale = player->money;
    _saleTurn = match.turnNumber;
    // The callback outlives this call, so buyerId and shown are captured by copy, while player and
    // match refer to the live records and give the values at the time of the change.
    _verdictSubscription = player->OnChange.Subscribe([this, player, &match, buyerId,
                                                       shown](net::schema::ChangeList changes) {
        // The verdict is read at the end of the action, or at the first change of a later turn when
        // that end was not seen on its own (the next turn can start in the same patch that ends the
        // last action, its actionEnded back to false): until then nothing but the sale moves the money.
        bool over = match.turnNumber != _saleTurn;
        for (const net::schema::Change& change : changes) {
            over = over || (change.field == "actionEnded" && player->actionEnded);
        }
        if (!over) {
            return;
        }
        const std::int32_t added = player->money - _moneyBeforeSale;
        // With 100 before the sale and 77 shown, 177 is the expected result, 100 means the sale
        // was not taken, and 150 is logged as settled at 50. The match is tested first so that a
        // sale shown at 0 that adds 0 counts as settled.
        if (added == shown) {
            engine::Log::Info("The sale to buyer {0} settled at ${1}", buyerId, added);
        } else if (added == 0) {
            engine::Log::Error("The server did not take the sale to buyer {0} (${1} shown)", buyerId, shown);
        } else {
            engine::Log::Error("The sale to buyer {0} settled at ${1}; the popup showed ${2}", buyerId, added,
                               shown);
        }
        // One verdict per sale: later changes to the money belong to other events and must not be
        // compared with this total.
        _verdictSubscription.Unsubscribe();
    });
}

void BuyerPopup::PlaySound(const char* key) const {
    if (soundReference != nullptr) {
        soundReference->PlaySound(key);
    }
}

// For commands without arguments. A missing room is logged and the call returns normally, so
// callers can go on to close the popup.
void BuyerPopup::Send(const char* command) {
    if (roomReference == nullptr || roomReference->room == nullptr) {
        engine::Log::Error("Cannot send \"{0}\": no room is joined", command);
        return;
    }
    roomReference->room->Submit(CommandMessage(command));
}

} // namespace Korvadel
