// LocalPlayerController: the local player's figure; the inventory HUD will grow from here.
#pragma once

#include "game/players/EnemyPlayerController.h"

namespace Korvadel {

class LocalPlayerController : public EnemyPlayerController {
public:
    // The inventory drawer refuses to open while set; the game controller clears it after every turn
    // change.
    bool isInventoryLocked = false;
};

} // namespace Korvadel
