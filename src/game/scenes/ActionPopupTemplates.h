// ActionPopupTemplates: the action popups the dispatch opens and the discard view of the bottom HUD.
#pragma once

#include "engine/Template.h"

namespace engine {
class GameObject;
}

namespace Korvadel {

struct GameAssets;
class BuyerGroupMapIndicator;

// Root "DumpsterPopup": DumpsterPopup on a dimmed backdrop; Panel with the header title, the found
// item's cell (NewItem), the countdown (Countdown/Text) and DumpsterConfirmButton.
engine::Template DumpsterPopupTemplate(GameAssets& assets);

// "DiscardInterface" under `canvas` (always active, carries the DiscardInterface and its Animator) and
// its view "DiscardView" (inactive until a set-up): header, the count still to mark, the new item cells
// (DumpsterItem, AuctionItems/Item0..4), the older units' cells (Inventory/Cell0..9), the message and
// DiscardConfirmButton.
void BuildDiscardInterface(engine::GameObject* canvas, GameAssets& assets, BuyerGroupMapIndicator* buyers);

} // namespace Korvadel
