// BuyerButton: the offer preview and the enabled state of one buyer.
#include "game/destinations/BuyerButton.h"

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "game/destinations/BuyerMapIndicator.h"
#include "game/destinations/BuyerOffer.h"
#include "game/destinations/BuyerPopup.h"
#include "game/profile/MoneyText.h"
#include "game/protocol/PlayerState.h"
#include "game/protocol/RoomReference.h"

#include <fmt/format.h>
#include <optional>
#include <string>

namespace Korvadel {

namespace {

// The holdings of the local player (none without a room or a record: an empty bag).
std::optional<BuyerOffer> LocalOffer(const Scripts::Networking::RoomReference* reference) {
    // An empty result means just one thing, a null reference; callers rely on that to know whether
    // they may read the configuration through it.
    if (reference == nullptr) {
        return std::nullopt;
    }
    if (const PlayerState* player = reference->GetLocalPlayer()) {
        return BuyerOffer::FromPlayer(reference->ServerGameConfig, *player);
    }
    return BuyerOffer(reference->ServerGameConfig, {}, {});
}

} // namespace

// The figures are a snapshot of the player's holdings at this call: nothing here follows later
// changes, so a changed bag shows only after another call.
void BuyerButton::SetupBuyer(std::int32_t index, std::string_view buyerId) {
    button = GetComponent<engine::Button>();
    buyerIndex = index;
    // If this step throws, button and buyerIndex already belong to the new buyer while the price
    // text and IsActive still describe the previous one.
    if (BuyerMapIndicator != nullptr) {
        BuyerMapIndicator->SetBuyerProfile(buyerId);
    }
    if (priceText != nullptr) {
        priceText->text = MoneyText::Format(GetOfferPrice(buyerId));
    }
    IsActive = HasItemsForAllCategories(buyerId);
    if (button != nullptr) {
        button->interactable = IsActive;
    }
}

std::int32_t BuyerButton::GetOfferPrice(std::string_view buyerId) const {
    const auto offer = LocalOffer(roomReference);
    // Testing the offer first keeps a null roomReference from being dereferenced; that case then
    // ends in the same log line and 0 as an unknown id.
    const auto* buyer = offer ? roomReference->ServerGameConfig.buyers.Find(buyerId) : nullptr;
    if (buyer == nullptr) {
        engine::Log::Error("Invalid Buyer ID! {0}", buyerId);
        return 0;
    }
    // A non-null buyer implies that the offer holds a value, so it needs no second test.
    return offer->OfferPrice(*buyer);
}

bool BuyerButton::HasItemsForAllCategories(std::string_view buyerId) const {
    const auto offer = LocalOffer(roomReference);
    const auto* buyer = offer ? roomReference->ServerGameConfig.buyers.Find(buyerId) : nullptr;
    if (buyer == nullptr) {
        engine::Log::Error("Invalid Buyer ID! {0}", buyerId);
        return false;
    }
    return offer->HasItemsForAllCategories(*buyer);
}

// Hands over the position stored by the last SetupBuyer, or 0 if there was none, not the buyer's
// id.
void BuyerButton::OnClick() {
    if (BuyerPopup != nullptr) {
        BuyerPopup->SelectBuyer(buyerIndex);
    }
}

} // namespace Korvadel
