// SellPolicy: autoplay's choice at the buyers: which buyer to pick, and whether the combination the
// popup put together pays enough to sell it or the visit is better ended without a sale.
#pragma once

#include <cstdint>
#include <vector>

namespace Korvadel {

class SellPolicy {
public:
    struct Offer {
        int position = 0;       // the buyer's position in the popup
        std::int32_t price = 0; // the offer its button shows
    };

    // Sells only when the total beats the items' worth by at least this share of it, drawn anew for
    // every decision from the engine's generator (seeded by --seed) between 0 and `maxMargin`.
    float maxMargin = 0.1f;

    // The position of the best offer among `offers` (the enabled buyers), the first one on a tie; -1
    // when there is none.
    static int ChooseBuyer(const std::vector<Offer>& offers);
    // `total`: what the buyer pays for the items in the slots; `worth`: what their cells show them to be
    // worth (the buffs included).
    bool ShouldSell(std::int32_t total, float worth) const;
};

} // namespace Korvadel
