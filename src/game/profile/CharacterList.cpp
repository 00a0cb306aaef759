// CharacterList: lookups, the random draw and the stored player character.
#include "game/profile/CharacterList.h"

#include "engine/Random.h"
#include "engine/StoredSettings.h"
#include "game/profile/SettingsKeys.h"

#include <stdexcept>

namespace Korvadel::Lobby {

// Looks up character pictures by index, with the random and the stored choice both passing through
// GetCharacter, so its range fallback and its exception for an empty list apply to them too.
const std::string& CharacterList::GetCharacter(std::int32_t avatarIdx) const {
    if (Avatars.empty()) {
        throw std::logic_error("the character catalogue is empty");
    }
    if (avatarIdx < 0 || avatarIdx >= AvatarAmount()) {
        return Avatars.front();
    }
    return Avatars[static_cast<std::size_t>(avatarIdx)];
}

const std::string& CharacterList::GetRandomCharacter() const {
    return GetCharacter(engine::Random::Range(0, AvatarAmount() - 1));
}

const std::string& CharacterList::GetPlayerCharacter() const {
    return GetCharacter(engine::StoredSettings::GetInt(PlayerCharacterKey, 0));
}

// The index is stored without a range check; GetCharacter deals with one out of range on reading.
// The method can be const because it changes the settings and not the list.
void CharacterList::SetPlayerCharacter(std::int32_t characterInt) const {
    engine::StoredSettings::SetInt(PlayerCharacterKey, characterInt);
}

CharacterList CharacterList::Default() {
    CharacterList list;
    // Gives "Characters/character_0" to "Characters/character_3"; the loop bound has to match the
    // number of pictures.
    for (int i = 0; i < 4; ++i) {
        list.Avatars.push_back("Characters/character_" + std::to_string(i));
    }
    return list;
}

} // namespace Korvadel::Lobby
