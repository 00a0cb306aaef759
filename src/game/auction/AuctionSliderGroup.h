// AuctionSliderGroup: the bid controls of the local player's HUD (slider, bid button and its label, the
// minimum and maximum labels, the pass button), which the auction screen borrows while it is open.
#pragma once

#include "engine/Component.h"

namespace engine {
class Button;
class Label;
class Slider;
} // namespace engine

namespace Korvadel {

// Only references, set by the scene builder; the HUD's animator shows the group ("Show_Auction_Sliders")
// and every pose trigger hides it again.
class AuctionSliderGroup : public engine::Component {
public:
    engine::Button* BidButton = nullptr;
    engine::Label* BidButtonText = nullptr; // the bid the button sends, "$300"
    engine::Label* MinBidText = nullptr;
    engine::Label* MaxBidText = nullptr;
    engine::Slider* BidSlider = nullptr;
    engine::Button* PassButton = nullptr;
    engine::Label* AloneText = nullptr; // optional: shown in the slider's place to a lone bidder
};

} // namespace Korvadel
