// BuyerMapIndicator: badges and portrait from a buyer's configuration.
#include "game/destinations/BuyerMapIndicator.h"

#include "engine/Image.h"
#include "game/destinations/BuyerCharactersConfig.h"
#include "game/destinations/BuyerMapIndicatorCategoryBadge.h"
#include "game/protocol/RoomReference.h"

#include <stdexcept>
#include <string>

namespace Korvadel {

// Looks up a buyer's configuration and spreads it over the display: category k goes to badge k,
// then the asset name is turned into a portrait. The room reference is required, while the
// portrait step is skipped if its image or picture table is unset.
void BuyerMapIndicator::SetBuyerProfile(std::string_view buyerId) {
    if (roomReference == nullptr) {
        throw std::logic_error("BuyerMapIndicator: no room reference");
    }
    const Scripts::Networking::BuyerConfig& buyer = roomReference->ServerGameConfig.buyers.at(buyerId);
    for (std::size_t k = 0; k < buyer.categories.size(); ++k) {
        // Checked one badge at a time: with three categories and two badges, badges 0 and 1 are
        // already changed when the throw comes, and the portrait is not.
        if (k >= categoryBadges.size() || categoryBadges[k] == nullptr) {
            throw std::out_of_range("BuyerMapIndicator: buyer \"" + std::string(buyerId) + "\" wants " +
                                    std::to_string(buyer.categories.size()) + " categories, no badge " +
                                    std::to_string(k));
        }
        categoryBadges[k]->SetCategory(buyer.categories[k]);
    }
    if (portrait != nullptr && buyerCharactersConfig != nullptr) {
        portrait->sprite = buyerCharactersConfig->GetPortraitSpriteByAssetName(buyer.asset);
    }
}

} // namespace Korvadel
