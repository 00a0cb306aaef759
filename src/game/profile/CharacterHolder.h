// CharacterHolder: a decorative character picture in the lobby: the player's own, or a random one.
#pragma once

#include "engine/Component.h"
#include "game/profile/CharacterList.h"

namespace Korvadel::Lobby {

// Sits on an object with an engine::Image.
class CharacterHolder : public engine::Component {
public:
    const CharacterList* characterList = nullptr;
    bool isPlayer = false; // true: the stored player character; false: a random one

protected:
    void Start() override;
};

} // namespace Korvadel::Lobby
