// SellPolicy: the best buyer and the sell-or-leave decision.
#include "game/autoplay/SellPolicy.h"

#include "engine/Random.h"

namespace Korvadel {

// Takes the highest-priced offer and, separately, accepts a total only above the worth raised by a
// random margin.
int SellPolicy::ChooseBuyer(const std::vector<Offer>& offers) {
    const Offer* best = nullptr;
    for (const Offer& offer : offers) {
        if (best == nullptr || offer.price > best->price) {
            best = &offer;
        }
    }
    return best != nullptr ? best->position : -1;
}

bool SellPolicy::ShouldSell(std::int32_t total, float worth) const {
    const float margin = maxMargin > 0.0f ? engine::Random::Range(0.0f, maxMargin) : 0.0f;
    // Worth 200 with a margin of 0.05 needs more than about 210.
    return static_cast<float>(total) > worth * (1.0f + margin);
}

} // namespace Korvadel
