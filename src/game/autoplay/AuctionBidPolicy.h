// AuctionBidPolicy: what autoplay bids for an auction lot: up to a share of its money on a lot worth
// it, else it passes.
#pragma once

#include <cstdint>
#include <optional>

class AuctionState;
class PlayerState;

namespace Korvadel::Scripts::Networking {
struct ServerGameConfig;
} // namespace Korvadel::Scripts::Networking

namespace Korvadel {

class AuctionBidPolicy {
public:
    // What the lot is worth to `player`: each shown item at its price with the player's buff for its
    // category, each hidden one at the catalogue's average price. Unknown ids count 0.
    static float LotWorth(const Scripts::Networking::ServerGameConfig& config, const AuctionState& auction,
                          const PlayerState& player);

    // The bid to make, or nothing for a pass. `share` (0..1) is the part of the money it will spend on
    // this lot; it pays at most nine tenths of the lot's worth. The bid is the dearest multiple of `step`
    // within both, no lower than `lowest` (the bid button's first bid) and no higher than `highest` (the
    // slider's top); a pass when even `lowest` is too dear.
    static std::optional<std::int32_t> Choose(std::int32_t money, float share, float worth,
                                              std::int32_t lowest, std::int32_t highest, std::int32_t step);
};

} // namespace Korvadel
