// BuyerOffer: the greedy matching and the pricing of a buyer's offer.
#include "game/destinations/BuyerOffer.h"

#include "game/protocol/PlayerState.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>

namespace Korvadel {

using Scripts::Networking::BuyerConfig;
using Scripts::Networking::ItemConfig;
using Scripts::Networking::ServerGameConfig;

namespace {

// Turns a player's item counts into a flat list of units, matches those units to a buyer's wanted
// categories and prices the match. BestCombination sorts and assigns, OfferPrice feeds its picks
// to Price, and HasItemsForAllCategories does a simpler matching of its own. The units and buffs
// are taken when the object is built, so a changed bag needs a new offer. Sums run in 64 bits and
// are pinned to the 32-bit ends: 2147483647 + 5 stays 2147483647.
std::int32_t Clamp(std::int64_t sum) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

} // namespace

// The configuration is kept by reference and must outlive the offer; the unit list and the buffs
// are the offer's own.
BuyerOffer::BuyerOffer(const ServerGameConfig& config, std::vector<std::string> owned, Buffs buffs)
    : _config(config), _owned(std::move(owned)), _buffs(std::move(buffs)) {}

BuyerOffer BuyerOffer::FromPlayer(const ServerGameConfig& config, const PlayerState& player) {
    Buffs buffs;
    for (std::size_t i = 0; i < player.buffs.Count(); ++i) {
        buffs.emplace(std::string(player.buffs.KeyAt(i)), player.buffs.At(i));
    }
    return BuyerOffer(config, OwnedItemList(player), std::move(buffs));
}

// Counts of a: 2 and b: 1 give a, a, b; a zero or negative count adds nothing.
std::vector<std::string> BuyerOffer::OwnedItemList(const PlayerState& player) {
    std::vector<std::string> owned;
    for (std::size_t i = 0; i < player.items.Count(); ++i) {
        const std::int32_t count = player.items.At(i);
        for (std::int32_t n = 0; n < count; ++n) {
            owned.emplace_back(player.items.KeyAt(i));
        }
    }
    return owned;
}

std::int32_t BuyerOffer::WholePart(float value) {
    // NaN has to leave first: std::clamp would let it through, and converting it to an integer is
    // undefined.
    if (std::isnan(value)) {
        return 0;
    }
    // Done in double because it holds both 32-bit ends exactly, while a float cannot hold
    // 2147483647.
    const double whole = std::trunc(static_cast<double>(value));
    return Clamp(static_cast<std::int64_t>(
        std::clamp(whole, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                   static_cast<double>(std::numeric_limits<std::int32_t>::max()))));
}

const ItemConfig& BuyerOffer::Item(std::string_view id) const {
    return _config.items.at(id);
}

std::vector<int> BuyerOffer::BestCombination(const BuyerConfig& buyer) const {
    std::vector<int> order(_owned.size());
    std::iota(order.begin(), order.end(), 0);
    std::vector<float> values;
    values.reserve(_owned.size());
    for (const std::string& id : _owned) {
        values.push_back(Item(id).value);
    }
    // Sorts positions rather than units: values 5, 20, 20 give the order 1, 2, 0.
    std::stable_sort(order.begin(), order.end(), [&values](int a, int b) {
        return values[static_cast<std::size_t>(a)] > values[static_cast<std::size_t>(b)];
    });
    std::vector<bool> taken(_owned.size(), false);
    std::vector<int> chosen;
    chosen.reserve(buyer.categories.size());
    for (const std::string& category : buyer.categories) {
        int found = -1;
        for (std::size_t k = 0; k < order.size(); ++k) {
            const auto position = static_cast<std::size_t>(order[k]);
            // `taken` is indexed by the rank k in the sorted order, not by the position in the
            // owned list.
            if (!taken[k] && Item(_owned[position]).category == category) {
                taken[k] = true;
                found = order[k];
                break;
            }
        }
        chosen.push_back(found);
    }
    return chosen;
}

std::int32_t BuyerOffer::Price(const BuyerConfig& buyer, const std::vector<std::string>& items) const {
    std::int64_t total = WholePart(buyer.bonus);
    for (const std::string& id : items) {
        const ItemConfig& item = Item(id);
        const std::int64_t whole = WholePart(item.value);
        total += whole;
        if (auto buff = _buffs.find(item.category); buff != _buffs.end()) {
            // A bonus of 10.5 and one item worth 19.99 with two buffs give 10 + 19 + 2 x 19 = 67.
            total += static_cast<std::int64_t>(buff->second) * whole;
        }
        total = Clamp(total);
    }
    return Clamp(total);
}

std::int32_t BuyerOffer::PlainSum(const std::vector<std::string>& items) const {
    std::int64_t total = 0;
    for (const std::string& id : items) {
        total = Clamp(total + WholePart(Item(id).value));
    }
    return Clamp(total);
}

std::int32_t BuyerOffer::OfferPrice(const BuyerConfig& buyer) const {
    std::vector<std::string> items;
    for (int position : BestCombination(buyer)) {
        // Unserved categories are left out, so the price covers whatever could be matched.
        if (position >= 0) {
            items.push_back(_owned[static_cast<std::size_t>(position)]);
        }
    }
    return Price(buyer, items);
}

bool BuyerOffer::HasItemsForAllCategories(const BuyerConfig& buyer) const {
    std::vector<bool> taken(_owned.size(), false);
    for (const std::string& category : buyer.categories) {
        bool served = false;
        for (std::size_t k = 0; k < _owned.size(); ++k) {
            // Value plays no part here, since any free unit of the category will do. A buyer
            // wanting a, a from a bag with one a fails at the second entry.
            if (!taken[k] && Item(_owned[k]).category == category) {
                taken[k] = true;
                served = true;
                break;
            }
        }
        if (!served) {
            return false;
        }
    }
    return true;
}

} // namespace Korvadel
