// What autoplay bids: within a share of its money and nine tenths of the lot's worth, on the slider's
// steps and bounds, or a pass when even the first bid is too dear.
#include "game/autoplay/AuctionBidPolicy.h"

#include <gtest/gtest.h>

#include <optional>

namespace Korvadel {
namespace {

TEST(AuctionBidPolicy, BidsTheDearestStepWithinTheShareAndTheWorthElsePasses) {
    struct Case {
        const char* what;
        std::int32_t money;
        float share;
        float worth;
        std::int32_t lowest;
        std::int32_t highest;
        std::optional<std::int32_t> bid;
    };
    const Case cases[] = {
        {"the share binds", 1000, 0.5f, 2000.0f, 300, 1000, 500},
        {"the worth binds", 1000, 0.9f, 500.0f, 300, 1000, 400}, // 450 down to the step
        {"rounded down to the first bid", 1000, 0.3f, 2000.0f, 300, 1000, 300},
        {"the lot is not worth the first bid", 1000, 0.7f, 300.0f, 300, 1000, std::nullopt},
        {"the money is not enough for the first bid", 280, 1.0f, 2000.0f, 300, 200, std::nullopt},
        {"a first bid off the steps is kept", 280, 1.0f, 2000.0f, 250, 250, 250},
        {"never past the slider's top", 1000, 1.0f, 5000.0f, 300, 800, 800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AuctionBidPolicy::Choose(c.money, c.share, c.worth, c.lowest, c.highest, 100), c.bid);
    }
}

} // namespace
} // namespace Korvadel
