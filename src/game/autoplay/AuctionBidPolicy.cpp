// AuctionBidPolicy: the lot's worth and the bid.
#include "game/autoplay/AuctionBidPolicy.h"

#include "game/protocol/AuctionState.h"
#include "game/protocol/PlayerState.h"
#include "game/protocol/ServerGameConfig.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <string>

namespace Korvadel {

// Prices a lot from the catalogue and the player's buffs, then turns a worth into a bid or a pass.
// The two functions keep no state; the caller hands the result of the first to the second.
float AuctionBidPolicy::LotWorth(const Scripts::Networking::ServerGameConfig& config,
                                 const AuctionState& auction, const PlayerState& player) {
    float average = 0.0f;
    for (const auto& [id, item] : config.items) {
        average += item.value;
    }
    if (config.items.size() > 0) {
        average /= static_cast<float>(config.items.size());
    }
    const auto count = static_cast<std::int32_t>(auction.items.Count());
    // The clamp keeps count - hidden from going below zero when the lot is smaller than the
    // configured number.
    const std::int32_t hidden = std::clamp(config.gameParameters.auctionHiddenItemsAmount, 0, count);
    float worth = average * static_cast<float>(hidden);
    for (std::int32_t i = 0; i < count - hidden; ++i) {
        const std::string itemId = auction.items.Get(fmt::format("{0}", i));
        if (const auto* item = config.items.Find(itemId)) {
            // A buff of 0 leaves the price as it is; a buff of 2 triples it.
            worth += item->value * static_cast<float>(player.buffs.Get(item->category) + 1);
        }
    }
    return worth;
}

std::optional<std::int32_t> AuctionBidPolicy::Choose(std::int32_t money, float share, float worth,
                                                     std::int32_t lowest, std::int32_t highest,
                                                     std::int32_t step) {
    step = std::max(1, step);
    const float ceiling = std::min(static_cast<float>(money) * std::clamp(share, 0.0f, 1.0f), worth * 0.9f);
    if (ceiling < static_cast<float>(lowest) || lowest > money) {
        return std::nullopt;
    }
    // With money 100, share 0.5 and worth 60 the ceiling is min(50, 54) = 50; a step of 15 then
    // gives 45.
    const auto stepped = static_cast<std::int32_t>(std::floor(ceiling / static_cast<float>(step))) * step;
    // Rounding down can fall below `lowest`, which the test above found affordable, so it is
    // raised again. The inner max keeps the bounds in the order std::clamp requires.
    return std::clamp(stepped, lowest, std::max(lowest, highest));
}

} // namespace Korvadel
