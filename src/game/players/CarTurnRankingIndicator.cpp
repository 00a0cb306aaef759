// CarTurnRankingIndicator: filling one ranking cell.
#include "game/players/CarTurnRankingIndicator.h"

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Resources.h"
#include "game/profile/AvatarList.h"
#include "game/profile/MoneyText.h"

#include <fmt/format.h>

namespace Korvadel {

// Fills one cell of the turn ranking from a player's record, copying each value into its label,
// image or badge. Each reference is tested by itself, so a layout can leave out any part without
// losing the others, and a later call overwrites what the cell showed.
void CarTurnRankingIndicator::PopulateCell(const PlayerInfos& playerInfo) {
    // A layout may keep its cells hidden until a player fills them (fewer players than cells).
    gameObject()->SetActive(true);
    if (playerName != nullptr) {
        playerName->text = playerInfo.name;
    }
    // Needs both the image and the catalogue; with either unset the image keeps the sprite it had.
    if (AvatarSprite != nullptr && AvatarList != nullptr) {
        AvatarSprite->sprite =
            engine::Resources::LoadSprite(AvatarList->GetAvatar(playerInfo.avatar).avatarImage);
    }
    if (lastLocalization != nullptr) {
        lastLocalization->text = playerInfo.lastLocalization;
    }
    if (playerGas != nullptr) {
        playerGas->text = fmt::format("{0}", playerInfo.gas);
    }
    if (playerMoney != nullptr) {
        playerMoney->text = MoneyText::Format(playerInfo.money);
    }
    if (playerHasBlock != nullptr) {
        // Set both ways, so a cell filled again for a player without a token loses the badge.
        playerHasBlock->SetActive(playerInfo.hasBlock);
    }
    if (playerPosition != nullptr) {
        playerPosition->text = fmt::format("#{0}", playerInfo.position);
    }
}

} // namespace Korvadel
