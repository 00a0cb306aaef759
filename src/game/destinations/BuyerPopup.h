// BuyerPopup: the sell-to-buyer popup: the buyers offered this turn with their offers, the slots of
// the chosen buyer filled with the most valuable fitting items, swapping items in and out by clicking
// their cells, the running total, and the sale ("sell_items" then "end_action") or the close
// ("end_action"). The server settles the sale; the popup's figures are a preview.
#pragma once

#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "net/schema/Record.h"
#include "net/schema/Signal.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class PlayerState;

namespace Korvadel::Scripts::Networking {
struct RoomReference;
} // namespace Korvadel::Scripts::Networking

namespace Korvadel::Networking {
class AnalyticsController;
} // namespace Korvadel::Networking

namespace engine {
class Button;
class GameObject;
class Image;
class Label;
} // namespace engine

namespace Korvadel {

class BuyerButton;
class BuyerUIButton;
class CountdownTimer;
class ItemCellButton;
class ItemCellsGroup;
class LocalPlayerController;
struct BuyerCharactersConfig;
struct SoundReference;

// Created active by the action popup dispatch once per visit to the buyers. No buyer selected (prompt
// shown, slots hidden) -> selected (slots set up, the best items placed); selecting another buyer
// starts the slots over. A visit ends with a sale, a close, or the end of the action phase (nothing
// sent); each deactivates the popup, which is not destroyed.
//
// The server answers no command. Once the action has ended, the money the sale brought is compared
// with the total the popup showed, and a sale the server did not take, or settled at another figure,
// is logged as an error.
class BuyerPopup : public engine::Component {
public:
    static inline const int Show = engine::Animator::StringToHash("Show");
    static inline const int SelectBuyer1 = engine::Animator::StringToHash("SelectBuyer1");
    static inline const int SelectBuyer2 = engine::Animator::StringToHash("SelectBuyer2");
    static inline const int SelectBuyer3 = engine::Animator::StringToHash("SelectBuyer3");

    Scripts::Networking::RoomReference* roomReference = nullptr;
    std::vector<ItemCellButton*> itemCells;     // the inventory cells, taken at opening
    std::vector<BuyerButton*> buyerButtons;     // one per offered buyer, by position
    std::vector<BuyerUIButton*> buyerUiButtons; // the selected buyer's slots, in display order
    std::vector<engine::Image*> buyerChars;     // the buyers' pictures, by position; entries may be null
    const BuyerCharactersConfig* buyerCharactersConfig = nullptr;
    Networking::AnalyticsController* analyticsController = nullptr; // fetched at opening
    engine::Label* totalValueText = nullptr;
    engine::Label* noBuyerSelectedText = nullptr;
    SoundReference* soundReference = nullptr;
    engine::Button* sellButton = nullptr;          // its click is bound to OnSellButtonPress by the scene
    engine::GameObject* buyerUi = nullptr;         // the slot area
    engine::GameObject* noOfferFeedback = nullptr; // optional
    engine::Animator* animator = nullptr;          // optional
    LocalPlayerController* localPlayerController = nullptr; // found at opening
    // Optional: the popup's own tray of cells, used instead of the local player's drawer, which the
    // popup covers.
    ItemCellsGroup* inventory = nullptr;
    CountdownTimer* timer = nullptr; // optional: the action's time left

    void SelectBuyer(std::int32_t index);
    void SetupBuyers();
    void SetupItems();
    void SetupSelectedBuyer(std::string_view buyerIdx);
    void SelectBestBuyerItens();
    void UpdateSellButtonAndValue();
    void TryToPlaceItemFromItemIndex(std::int32_t selectedItem);
    void SelectItem(std::int32_t selectedItem, BuyerUIButton* buyerUiButton);
    void UnselectItemFromItemIndex(std::int32_t itemIndex);
    void OnItemCellButtonClick(ItemCellButton* itemCellButton);
    void OnSellButtonPress();
    void OnClosePopupButtonPress();
    void ClosePopup();
    void MatchStateOnOnChange(net::schema::ChangeList changes);

    std::int32_t SelectedBuyer() const { return _buyerNumber; }
    // The total the popup shows (bonus and buffs included) for the items in the slots now.
    std::int32_t CurrentTotal() const { return _total; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::string BuyerIdAt(std::int32_t position) const;
    void PlaySound(const char* key) const;
    void Send(const char* command);
    void WatchVerdict(const std::string& buyerId, std::int32_t shown);

    std::int32_t _buyerNumber = -1;
    std::int32_t _total = 0;
    std::int32_t _slotsInUse = 0; // the slots the selected buyer fills (its wanted categories, at most all)
    bool _tooManyWanted = false;  // the selected buyer wants more items than there are slots
    std::vector<engine::ListenerHandle> _cellListeners; // by cell, while active
    net::schema::Subscription _matchSubscription;
    // After a sale: the money before it and the turn of the sale, and the watch for the end of the action.
    std::int32_t _moneyBeforeSale = 0;
    std::int32_t _saleTurn = 0;
    net::schema::Subscription _verdictSubscription;
};

} // namespace Korvadel
