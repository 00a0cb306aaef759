// AuctionGate: the gate's component and binding.
#include "game/scenes/AuctionGate.h"

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "game/auction/AuctionButton.h"
#include "game/destinations/LocationButton.h"
#include "game/scenes/GameAssets.h"
#include "game/scenes/Ui.h"

namespace Korvadel {

void AttachAuctionGate(LocationButton* auctionPlace, GameAssets& assets) {
    if (engine::Label* message = auctionPlace->notEnoighGasFeedback) {
        // "AUCTION IS CLOSED" is the longest reason: a wider tag (about its middle), and a smaller
        // font should a translation be longer still.
        message->gameObject()->transform.sizeDelta.x = 214.0f;
        message->shrinkToFit = true;
    }
    auto* gate = auctionPlace->gameObject()->AddComponent<AuctionButton>();
    gate->roomReference = &assets.roomReference;
    gate->locationButton = auctionPlace;
    // Auction turns are marked on the map, beside the hall's roof on the left: the buyers' wants strip
    // ends over the right half of the roof, and the hall's gas badge sits at its right.
    engine::Image* today =
        Ui::Panel(auctionPlace->gameObject(), "AuctionToday", {-20, 8}, {190, 34}, Ui::LockColour);
    today->raycastTarget = false;
    Ui::Text(today->gameObject(), "Text", "AUCTION TODAY", {95, 17}, {180, 30}, 20, true)->shrinkToFit = true;
    today->gameObject()->SetActive(false);
    gate->todayBadge = today->gameObject();
    auctionPlace->afterUpdateButtonState.AddListener([gate] { gate->AfterUpdate(); });
}

} // namespace Korvadel
