// ItemCellTemplate: the item cell every screen lists items with (inventory drawer, dumpster, specialist,
// sell, auction and discard screens), built as a template so each screen makes as many as it needs.
#pragma once

#include "engine/Template.h"

namespace Korvadel {

struct GameAssets;

// Root "ItemCell", 120 x 150, carrying an ItemCellButton, its Animator ("DumpActive" shows "Discard")
// and a Button that raises the cell's click. Children: Artwork, Badge, Price, Name, Empty, Selected,
// Hidden, Discard. It starts in the empty look; the screen that uses it calls ClearItem or SetupItem.
engine::Template ItemCellTemplate(GameAssets& assets);

} // namespace Korvadel
