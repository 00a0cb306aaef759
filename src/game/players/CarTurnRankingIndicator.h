// CarTurnRankingIndicator: one cell of the turn ranking: position, avatar, name, money, gas, lock-token
// badge and the place the player visited last.
#pragma once

#include "engine/Component.h"
#include "game/players/PlayerInfos.h"

namespace engine {
class GameObject;
class Image;
class Label;
} // namespace engine

namespace Korvadel::Lobby {
struct AvatarList;
}

namespace Korvadel {

// Every reference may be left unset by a layout that does not show it; it is then skipped.
class CarTurnRankingIndicator : public engine::Component {
public:
    engine::Label* playerName = nullptr;
    engine::Image* AvatarSprite = nullptr; // the catalogue's avatarImage
    engine::Label* lastLocalization = nullptr;
    engine::Label* playerGas = nullptr;
    engine::Label* playerMoney = nullptr;
    engine::GameObject* playerHasBlock = nullptr; // shown iff the player holds a lock token
    engine::Label* playerPosition = nullptr;      // "#1"
    const Lobby::AvatarList* AvatarList = nullptr;

    // Fills the cell and shows its object.
    void PopulateCell(const PlayerInfos& playerInfo);
};

} // namespace Korvadel
