// CharacterHolder: choosing the picture.
#include "game/profile/CharacterHolder.h"

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Resources.h"

namespace Korvadel::Lobby {

// Picks a character picture once at start and puts it on the image of its own object, leaving that
// image unchanged when no character list is set.
void CharacterHolder::Start() {
    auto* image = GetComponent<engine::Image>();
    if (image == nullptr || characterList == nullptr) {
        return;
    }
    const std::string& picture =
        isPlayer ? characterList->GetPlayerCharacter() : characterList->GetRandomCharacter();
    image->sprite = engine::Resources::LoadSprite(picture);
}

} // namespace Korvadel::Lobby
