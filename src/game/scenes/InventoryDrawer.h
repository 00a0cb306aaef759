// InventoryDrawer: the local player's bottom HUD beyond the bar: the inventory drawer (its item cells,
// the category counters and the item-limit line) and the tab that opens and closes it.
#pragma once

namespace Korvadel {

class LocalPlayerController;
struct GameAssets;

// Built under the local player's bar (the object of `localPlayer`), whose animator it gives the HUD's
// clips: "Show_Inventory" slides the drawer up and every pose returns the HUD to rest (the bid controls
// are the auction screen's, see BuildAuctionSliderGroup). Objects, in the bar's space (the drawer rises above
// it):
//   Drawer                 (inactive while closed) HudInventory; Counters/Category0..3 (Badge, Count),
//                          Total; Cells/Cell0..9 (the drawer's ItemCellsGroup)
//   InventoryTab           the button that toggles the drawer (WidgetNames::InventoryTab)
void BuildInventoryDrawer(LocalPlayerController* localPlayer, GameAssets& assets);

} // namespace Korvadel
