// AuctionSliderGroup: the bid controls of the local player's bottom HUD (bid button and its caption, the
// lowest and highest bid, the slider, pass), which the auction screen borrows while bidding runs.
#pragma once

#include "engine/Component.h"

namespace engine {
class Button;
class Label;
class Slider;
} // namespace engine

namespace Korvadel {

// Only references, set by the scene: the auction screen drives them.
class AuctionSliderGroup : public engine::Component {
public:
    engine::Button* BidButton = nullptr;
    engine::Label* BidButtonText = nullptr;
    engine::Label* MinBidText = nullptr;
    engine::Label* MaxBidText = nullptr;
    engine::Slider* BidSlider = nullptr;
    engine::Button* PassButton = nullptr;
};

} // namespace Korvadel
