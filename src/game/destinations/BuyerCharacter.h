// BuyerCharacter: the pictures of one buyer character, matched by the buyer's asset name.
#pragma once

#include <string>

namespace Korvadel {

// Pictures are resource paths ("Buyers/buyer_kid_portrait").
struct BuyerCharacter {
    std::string assetName;      // matched against BuyerConfig.asset
    std::string sprite;         // the whole character (sell popup)
    std::string portraitSprite; // the portrait (buyer indicators)
};

} // namespace Korvadel
