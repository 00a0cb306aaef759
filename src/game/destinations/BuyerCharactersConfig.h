// BuyerCharactersConfig: the asset that maps a buyer's asset name to its character pictures.
#pragma once

#include "engine/Sprite.h"
#include "game/destinations/BuyerCharacter.h"

#include <string_view>
#include <vector>

namespace Korvadel {

struct BuyerCharactersConfig {
    std::vector<BuyerCharacter> characters;

    // The picture of the first character whose assetName equals `assetName` exactly; none (an empty
    // sprite) with "Could not find sprite for " + the name logged as an error when no character has it.
    engine::Sprite GetSpriteByAssetName(std::string_view assetName) const;
    // The same for the portrait ("Could not find portrait sprite for ").
    engine::Sprite GetPortraitSpriteByAssetName(std::string_view assetName) const;
};

} // namespace Korvadel
