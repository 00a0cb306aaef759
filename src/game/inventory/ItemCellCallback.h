// ItemCellCallback: the click event of an item cell, carrying the cell that was clicked.
#pragma once

#include "engine/Event.h"

namespace Korvadel {

class ItemCellButton;

// Screens add and remove their listeners at run time (ItemCellsGroup::Reset removes them all).
using ItemCellCallback = engine::Event<ItemCellButton*>;

} // namespace Korvadel
