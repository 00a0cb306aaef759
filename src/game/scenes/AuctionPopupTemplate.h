// AuctionPopupTemplate: the auction screen the dispatch opens, and the bid controls of the local
// player's HUD that the screen borrows.
#pragma once

#include "engine/Template.h"

namespace engine {
class GameObject;
}

namespace Korvadel {

struct GameAssets;
class AuctionSliderGroup;
class LocalPlayerController;

// Root "AuctionPopup" (the screen above the local player's bar, 540 x 884): AuctionScreenController and
// its Animator ("Show", "Bid", "DrawAuction", "WinStorage", "Exit") on an opaque backdrop; Panel with
// the header, the money (Money/Text), the countdown (Countdown/Text), the lot (Lot/Item0..4), the
// minimum bid (MinimumBid/Value), the bid rows (Bids/Row0..2), WaitingText, ResultText, and the win
// card (WinScreen/Paid) shown by "WinStorage".
engine::Template AuctionPopupTemplate(GameAssets& assets);

// "AuctionSliderGroup" under `canvas`, just above the local player's bar and drawn over the action
// popups (inactive until the HUD's "Show_Auction_Sliders"): AuctionBidSlider between its minimum and
// maximum labels, AuctionPassButton and AuctionBidButton with the bid. `localPlayer` gets it as its
// slider group, and its animator a copy of its clips in which "Show_Auction_Sliders" shows the group
// and every pose trigger (the current action state) hides it again.
AuctionSliderGroup* BuildAuctionSliderGroup(engine::GameObject* canvas, LocalPlayerController* localPlayer,
                                            GameAssets& assets);

} // namespace Korvadel
