// AuctionGate: the auction place's companion that opens it only on auction turns and with money.
#pragma once

namespace Korvadel {

class LocationButton;
struct GameAssets;

// Adds an AuctionButton next to `auctionPlace` and binds it to the place's after-update event.
void AttachAuctionGate(LocationButton* auctionPlace, GameAssets& assets);

} // namespace Korvadel
