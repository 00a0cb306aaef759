// AuctionButton: the auction gate.
#include "game/auction/AuctionButton.h"

#include "engine/GameObject.h"
#include "engine/Label.h"
#include "game/destinations/LocationButton.h"
#include "game/protocol/GameRoom.h"
#include "game/protocol/PlayerState.h"
#include "game/protocol/RoomReference.h"

#include <algorithm>

namespace Korvadel {

// Keeps the text the refusal label starts with, because AfterUpdate later overwrites that label on
// each refresh. AfterUpdate puts the kept text back whenever the auction is open, so this has to
// run before the first AfterUpdate.
void AuctionButton::Awake() {
    button = gameObject()->GetComponent<LocationButton>();
    if (button != nullptr && button->notEnoighGasFeedback != nullptr) {
        defaultNoGasString = button->notEnoighGasFeedback->text;
    }
}

// Returns false when no room is joined. AfterUpdate relies on this: it uses roomReference
// unchecked after a true result.
bool AuctionButton::IsAuctionTurn() const {
    if (roomReference == nullptr || roomReference->room == nullptr) {
        return false;
    }
    const std::int32_t turn = roomReference->room->State().matchState.turnNumber;
    const auto& turns = roomReference->ServerGameConfig.gameParameters.auctionTurns;
    return std::find(turns.begin(), turns.end(), turn) != turns.end();
}

void AuctionButton::AfterUpdate() {
    bool open = false;
    std::string feedback = ClosedText;
    const bool today = IsAuctionTurn();
    if (todayBadge != nullptr) {
        todayBadge->SetActive(today);
    }
    if (today) {
        // Without a local record there is nothing to bid with: the same as no money.
        const PlayerState* local = roomReference->GetLocalPlayer();
        open = local != nullptr && local->money != 0;
        // The open case restores the button's own text, so "NO MONEY" or "AUCTION IS CLOSED" from
        // an earlier turn does not linger on the label.
        feedback = open ? defaultNoGasString : NoMoneyText;
    }
    if (locationButton != nullptr) {
        locationButton->additionalCondition = open;
    }
    if (button != nullptr && button->notEnoighGasFeedback != nullptr) {
        button->notEnoighGasFeedback->text = feedback;
    }
}

} // namespace Korvadel
