// BuyerOffer: what a buyer would pay the local player for the best combination it can put together, and
// whether it can serve every category the buyer wants: plain arithmetic over the configuration, with
// no engine calls. It is a preview; the server settles the sale.
#pragma once

#include "game/protocol/ServerGameConfig.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class PlayerState;

namespace Korvadel {

// The owned item list is the player's `items` expanded: keys in map order, each repeated by its count,
// one entry per physical item. Buffs map a category id to its buff count.
//
// Every float is cut to its whole part (toward zero) before it is added or multiplied, so an item
// worth 19.99 with two buffs adds 19 x 3 = 57. Sums are 32-bit; a whole part beyond the 32-bit range
// counts as the range's end and a sum stops there, instead of wrapping into a loss.
class BuyerOffer {
public:
    using Buffs = std::map<std::string, std::int32_t, std::less<>>;

    BuyerOffer(const Scripts::Networking::ServerGameConfig& config, std::vector<std::string> owned,
               Buffs buffs);
    // The local player's holdings as the synchronized record has them.
    static BuyerOffer FromPlayer(const Scripts::Networking::ServerGameConfig& config,
                                 const PlayerState& player);

    static std::vector<std::string> OwnedItemList(const PlayerState& player);
    // `value` cut toward zero into the 32-bit range (NaN counts 0).
    static std::int32_t WholePart(float value);

    // For each wanted category of `buyer`, in its order, the position in the owned list of the most
    // valuable unit of that category not given to an earlier entry (a stable sort by value, highest
    // first, so equal values keep map order); -1 where no unit is left. Throws std::out_of_range for
    // an owned id the configuration does not know.
    std::vector<int> BestCombination(const Scripts::Networking::BuyerConfig& buyer) const;
    // The buyer's whole bonus plus, for each id, its whole value x (1 + the buffs of its category).
    std::int32_t Price(const Scripts::Networking::BuyerConfig& buyer,
                       const std::vector<std::string>& items) const;
    // The sum of the ids' whole values alone, without bonus or buffs.
    std::int32_t PlainSum(const std::vector<std::string>& items) const;
    // The price of the best combination; the bonus always counts, also when nothing could be served.
    std::int32_t OfferPrice(const Scripts::Networking::BuyerConfig& buyer) const;
    // Every wanted category can take a unit of its own (the units in map order, first free one).
    bool HasItemsForAllCategories(const Scripts::Networking::BuyerConfig& buyer) const;

    const std::vector<std::string>& Owned() const { return _owned; }

private:
    const Scripts::Networking::ItemConfig& Item(std::string_view id) const;

    const Scripts::Networking::ServerGameConfig& _config;
    std::vector<std::string> _owned;
    Buffs _buffs;
};

} // namespace Korvadel
