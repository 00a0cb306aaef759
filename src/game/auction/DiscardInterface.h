// DiscardInterface: the view of the local player's bottom HUD in which a player over the item limit
// marks exactly the surplus and confirms: "discard_items" with the marked ids, then "end_action".
#pragma once

#include "engine/Component.h"
#include "net/schema/Record.h"
#include "net/schema/Signal.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class PlayerState;

namespace Korvadel::Scripts::Networking {
struct RoomReference;
} // namespace Korvadel::Scripts::Networking

namespace engine {
class Animator;
class Button;
class GameObject;
class Label;
} // namespace engine

namespace Korvadel {

class BuyerGroupMapIndicator;
class CountdownTimer;
class ItemCellButton;
class ItemCellsGroup;

// Idle -> (a set-up) marking -> (surplus marked) confirmable -> (unmark) marking ... -> (confirm) idle:
// both commands sent, the view closed and every cell inert until the next set-up. When the action
// phase ends before a confirm, the view closes the same way, sending nothing (the server drops the
// cheapest surplus at the turn's end).
//
// The server answers no command. Its verdict on the discard shows when the action has ended: if a
// marked id is not down by as many units as it was marked, the discard was not taken (the server then
// drops the cheapest units itself), and that is logged.
class DiscardInterface : public engine::Component {
public:
    ItemCellsGroup* inventory = nullptr;             // the units held before the new ones
    ItemCellButton* dumpsterGainedItem = nullptr;    // the item just taken from the dumpster
    std::vector<ItemCellButton*> auctionGainedItems; // one per item of the lot just won
    engine::Label* expectedDiscardAmount = nullptr;  // the units still to mark
    Scripts::Networking::RoomReference* roomReference = nullptr;
    engine::Animator* bottomHudAnimator = nullptr; // "Discard_Auction", "Discard_Dumpster", "Discard_Close"
    engine::Button* confirmDiscardButton = nullptr;
    BuyerGroupMapIndicator* buyerGroupMapIndicator = nullptr; // optional
    engine::GameObject* discardMessageGroup = nullptr;        // shown while the marking is incomplete
    CountdownTimer* timer = nullptr;                          // optional: the action's seconds left

    void SetupAuctionDiscard();
    void SetupDumpsterDiscard();
    std::int32_t CountItems() const;
    void SetupItemForDiscard(ItemCellButton* cell, const std::string& itemId);
    void SetForDiscard(ItemCellButton* cell);
    void SetConfirmButtonState(bool buttonEnabled);
    void SendDiscardMessage();
    void onConfirmDiscard();

    const std::vector<ItemCellButton*>& MarkedForDiscard() const { return _markedForDiscard; }

protected:
    void Start() override;

private:
    std::int32_t ItemLimit() const;
    PlayerState* LocalPlayer() const;
    void RefreshBuyers();
    // Steps shared by both set-ups once the new items are known.
    void FillCells(std::vector<std::string> newItems);
    void Send(const char* command, const std::vector<std::string>* items);
    void CheckVerdict();
    // Marking: the view closes, its cells inert, when the action phase ends first.
    void WatchPhase();
    void Close();

    std::vector<ItemCellButton*> _markedForDiscard;
    std::vector<ItemCellButton*> _allItemCells;
    // After a confirm: how many units of each marked id should be left once the discard is taken.
    std::map<std::string, std::int32_t> _expectedLeft;
    net::schema::Subscription _verdictSubscription;
    net::schema::Subscription _phaseSubscription;
};

} // namespace Korvadel
