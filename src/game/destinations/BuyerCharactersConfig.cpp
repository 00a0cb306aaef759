// BuyerCharactersConfig: character picture lookups.
#include "game/destinations/BuyerCharactersConfig.h"

#include "engine/Log.h"
#include "engine/Resources.h"

namespace Korvadel {

// Finds a buyer's picture by walking the character list in order and loading the path stored with
// the first matching name. The whole figure and the portrait use the same walk and differ only in
// the path they load.
engine::Sprite BuyerCharactersConfig::GetSpriteByAssetName(std::string_view assetName) const {
    for (const BuyerCharacter& character : characters) {
        if (character.assetName == assetName) {
            return engine::Resources::LoadSprite(character.sprite);
        }
    }
    engine::Log::Error("Could not find sprite for {0}", assetName);
    return {};
}

engine::Sprite BuyerCharactersConfig::GetPortraitSpriteByAssetName(std::string_view assetName) const {
    for (const BuyerCharacter& character : characters) {
        if (character.assetName == assetName) {
            return engine::Resources::LoadSprite(character.portraitSprite);
        }
    }
    engine::Log::Error("Could not find portrait sprite for {0}", assetName);
    // BuyerMapIndicator assigns this result unchecked, so an unmatched asset replaces its portrait
    // with the empty sprite.
    return {};
}

} // namespace Korvadel
