// The offer a buyer makes for the best combination the player holds: the greedy matching over the
// items sorted by value (stable), the whole parts taken before the buffs multiply, the bonus always
// counted, and whether every wanted category can be served.
#include "game/destinations/BuyerOffer.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace Korvadel {
namespace {

using Scripts::Networking::ServerGameConfig;

constexpr const char* Config = R"({
  "configs": {},
  "items": {
    "x": {"id": "x", "price": 30, "category": "A", "name": "X", "archive": "item_x"},
    "y": {"id": "y", "price": 20.9, "category": "A", "name": "Y", "archive": "item_y"},
    "z": {"id": "z", "price": 50, "category": "A", "name": "Z", "archive": "item_z"},
    "w": {"id": "w", "price": 15.5, "category": "B", "name": "W", "archive": "item_w"},
    "p": {"id": "p", "price": 30, "category": "A", "name": "P", "archive": "item_p"},
    "c": {"id": "c", "price": 19.99, "category": "C", "name": "C", "archive": "item_c"},
    "huge": {"id": "huge", "price": 1e10, "category": "C", "name": "Huge", "archive": "item_huge"}
  },
  "buyers": {
    "aab": {"bonus": 10.5, "categories": ["A", "A", "B"], "name": "AAB", "asset": "buyer_kid"},
    "aba": {"bonus": 0, "categories": ["A", "B", "A"], "name": "ABA", "asset": "buyer_kid"},
    "a": {"bonus": 0, "categories": ["A"], "name": "A", "asset": "buyer_kid"},
    "aa": {"bonus": 0, "categories": ["A", "A"], "name": "AA", "asset": "buyer_kid"},
    "c": {"bonus": 0, "categories": ["C"], "name": "C", "asset": "buyer_kid"},
    "cc": {"bonus": 5, "categories": ["C", "C"], "name": "CC", "asset": "buyer_kid"},
    "owing": {"bonus": -10.5, "categories": ["B"], "name": "Owing", "asset": "buyer_kid"}
  },
  "categories": {"A": {"id": "A"}, "B": {"id": "B"}, "C": {"id": "C"}}
})";

TEST(BuyerOffer, GreedyMatchingAndWholePartsBeforeBuffs) {
    const ServerGameConfig config(Config);
    struct Case {
        const char* what;
        const char* buyer;
        std::vector<std::string> owned; // the owned item list, in map order
        BuyerOffer::Buffs buffs;
        std::vector<std::string> chosen; // one per wanted category, "-" where none is left
        std::int32_t offer;
        bool feasible;
    };
    const std::vector<Case> cases = {
        // Sorted z, x, y, w: A takes z, A takes x, B takes w; 10 + 50 x 2 + 30 x 2 + 15.
        {"best of each", "aab", {"x", "y", "z", "w"}, {{"A", 1}}, {"z", "x", "w"}, 185, true},
        {"a wanted entry skipped", "aab", {"z", "w"}, {{"A", 1}}, {"z", "-", "w"}, 125, false},
        {"no items: the bonus alone", "aab", {}, {}, {"-", "-", "-"}, 10, false},
        // Equal values keep map order: the p listed first goes first.
        {"equal values, map order", "a", {"p", "x"}, {}, {"p"}, 30, true},
        {"equal values, map order swapped", "a", {"x", "p"}, {}, {"x"}, 30, true},
        // 19.99 counts 19 before the two buffs multiply it: 57, not 59.
        {"truncation before the buffs", "c", {"c"}, {{"C", 2}}, {"c"}, 57, true},
        {"two units of one id", "aa", {"x", "x"}, {}, {"x", "x"}, 60, true},
        {"A, B, A served by A, A, B", "aba", {"x", "y", "w"}, {}, {"x", "w", "y"}, 65, true},
        {"a buff of another category", "a", {"y"}, {{"B", 3}}, {"y"}, 20, true},
        // A negative bonus is cut toward zero: -10, then + 15.
        {"negative bonus", "owing", {"w"}, {}, {"w"}, 5, true},
        // Beyond the 32-bit range the figure stops at its end instead of wrapping into a loss.
        {"a value beyond 32 bits", "cc", {"huge", "huge"}, {{"C", 1}}, {"huge", "huge"}, INT32_MAX, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BuyerOffer offer(config, c.owned, c.buffs);
        const auto& buyer = config.buyers.at(c.buyer);
        std::vector<std::string> chosen;
        for (int position : offer.BestCombination(buyer)) {
            chosen.push_back(position < 0 ? "-" : c.owned[static_cast<std::size_t>(position)]);
        }
        EXPECT_EQ(chosen, c.chosen);
        EXPECT_EQ(offer.OfferPrice(buyer), c.offer);
        EXPECT_EQ(offer.HasItemsForAllCategories(buyer), c.feasible);
    }
}

TEST(BuyerOffer, PriceAndPlainSumOfChosenItems) {
    const ServerGameConfig config(Config);
    const BuyerOffer offer(config, {"x", "z", "w"}, {{"A", 1}});
    const auto& buyer = config.buyers.at("aab");
    EXPECT_EQ(offer.Price(buyer, {"z", "x", "w"}), 185);
    EXPECT_EQ(offer.PlainSum({"z", "x", "w"}), 95);
    EXPECT_EQ(offer.Price(buyer, {"z", "w"}), 125);
    EXPECT_EQ(offer.PlainSum({}), 0);
    // An id the configuration does not know ends the evaluation with an error.
    const BuyerOffer unknown(config, {"nope"}, {});
    EXPECT_THROW(unknown.OfferPrice(buyer), std::out_of_range);
}

TEST(BuyerOffer, WholePartCutsTowardZeroAndSaturates) {
    EXPECT_EQ(BuyerOffer::WholePart(19.99f), 19);
    EXPECT_EQ(BuyerOffer::WholePart(-10.5f), -10);
    EXPECT_EQ(BuyerOffer::WholePart(1e10f), INT32_MAX);
    EXPECT_EQ(BuyerOffer::WholePart(-1e10f), INT32_MIN);
    EXPECT_EQ(BuyerOffer::WholePart(std::numeric_limits<float>::quiet_NaN()), 0);
}

} // namespace
} // namespace Korvadel
