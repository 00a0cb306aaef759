// SpecialistIndicator: the badge refresh.
#include "game/destinations/SpecialistIndicator.h"

#include "engine/GameObject.h"
#include "game/destinations/BuyerMapIndicatorCategoryBadge.h"
#include "game/protocol/GameRoom.h"
#include "game/protocol/RoomReference.h"

namespace Korvadel {

// Mirrors the match state's specialist on the badge: an empty category hides badgeObject, any
// other shows it. The indicator receives the category either way, and nothing changes while it or
// the room is absent.
void SpecialistIndicator::updateSpecialist() {
    if (categoryIndicator == nullptr || RoomReference == nullptr || RoomReference->room == nullptr) {
        return;
    }
    const std::string& category = RoomReference->room->State().matchState.specialist;
    if (badgeObject != nullptr) {
        badgeObject->SetActive(!category.empty());
    }
    categoryIndicator->SetCategory(category);
}

} // namespace Korvadel
