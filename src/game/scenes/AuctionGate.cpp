// AuctionGate: the gate's component and binding.
#include "game/scenes/AuctionGate.h"

#include "engine/GameObject.h"
#include "engine/Label.h"
#include "game/auction/AuctionButton.h"
#include "game/destinations/LocationButton.h"
#include "game/scenes/GameAssets.h"

namespace Korvadel {

void AttachAuctionGate(LocationButton* auctionPlace, GameAssets& assets) {
    if (auctionPlace->notEnoighGasFeedback != nullptr) {
        auctionPlace->notEnoighGasFeedback->shrinkToFit = true; // "AUCTION IS CLOSED" is its longest
    }
    auto* gate = auctionPlace->gameObject()->AddComponent<AuctionButton>();
    gate->roomReference = &assets.roomReference;
    gate->locationButton = auctionPlace;
    auctionPlace->afterUpdateButtonState.AddListener([gate] { gate->AfterUpdate(); });
}

} // namespace Korvadel
