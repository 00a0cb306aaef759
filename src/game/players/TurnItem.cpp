// TurnItem: showing and hiding the auction markers.
#include "game/players/TurnItem.h"

#include "engine/GameObject.h"

namespace Korvadel {

// Switches the two auction markers of a turn row on or off together, skipping a marker that is not
// set, so a row may have just one.
void TurnItem::EnableAuction() {
    for (engine::GameObject* marker : {auctionIcon, auctionText}) {
        if (marker != nullptr) {
            marker->SetActive(true);
        }
    }
}

void TurnItem::DisableAuction() {
    for (engine::GameObject* marker : {auctionIcon, auctionText}) {
        if (marker != nullptr) {
            marker->SetActive(false);
        }
    }
}

} // namespace Korvadel
