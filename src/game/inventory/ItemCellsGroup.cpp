// ItemCellsGroup: the wipe.
#include "game/inventory/ItemCellsGroup.h"

#include "game/inventory/ItemCellButton.h"

namespace Korvadel {

// Wipes the group's cells, skipping null entries, so a reused cell carries over neither item nor
// click listener.
void ItemCellsGroup::Reset() {
    for (ItemCellButton* cell : Items) {
        if (cell != nullptr) {
            cell->ClearItem();
            cell->onClickItemCell.RemoveAllListeners();
        }
    }
}

} // namespace Korvadel
