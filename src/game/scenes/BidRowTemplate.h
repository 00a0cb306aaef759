// BidRowTemplate: one row of the auction screen's bid list, for the screen to make one per bidder.
#pragma once

#include "engine/Template.h"

namespace Korvadel {

struct GameAssets;

// Root "BidRow", 460 x 64, on the white row card: PlayerBidFeedback; Avatar, Name, and Amount (the
// amount group: a gold tag with its Text), hidden until SetupPlayerBid shows a bid.
engine::Template BidRowTemplate(GameAssets& assets);

} // namespace Korvadel
