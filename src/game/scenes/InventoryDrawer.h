// InventoryDrawer: the local player's bottom HUD beyond the bar: the inventory drawer (its item cells,
// the category counters and the item-limit line), the tab that opens and closes it, and the bid
// sliders the auction screen borrows.
#pragma once

namespace Korvadel {

class LocalPlayerController;
struct GameAssets;

// Built under the local player's bar (the object of `localPlayer`), whose animator it gives the HUD's
// clips: "Show_Inventory" slides the drawer up, "Show_Auction_Sliders" the bid sliders, and every pose
// returns the HUD to rest. Objects, in the bar's space (the drawer rises above it):
//   Drawer                 (inactive while closed) HudInventory; Counters/Category0..3 (Badge, Count),
//                          Total; Cells/Cell0..9 (the drawer's ItemCellsGroup)
//   AuctionSliders         (inactive) AuctionSliderGroup: MinBid, MaxBid, BidSlider, BidButton, PassButton
//   InventoryTab           the button that toggles the drawer (WidgetNames::InventoryTab)
void BuildInventoryDrawer(LocalPlayerController* localPlayer, GameAssets& assets);

} // namespace Korvadel
