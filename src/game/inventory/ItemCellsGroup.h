// ItemCellsGroup: a list of item cells in display order that can be wiped in one call.
#pragma once

#include "engine/Component.h"

#include <vector>

namespace Korvadel {

class ItemCellButton;

class ItemCellsGroup : public engine::Component {
public:
    std::vector<ItemCellButton*> Items; // in display order

    // Empties every cell, in order, and removes every click listener from it.
    void Reset();
};

} // namespace Korvadel
