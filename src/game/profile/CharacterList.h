// CharacterList: the catalogue of decorative character pictures shown in the lobby.
#pragma once

#include "game/profile/SettingsKeys.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Korvadel::Lobby {

// A configuration asset with at least one picture (resource paths, e.g. "Characters/character_0").
struct CharacterList {
    static constexpr const char* PlayerCharacterKey = SettingsKeys::PlayerCharacter;

    std::vector<std::string> Avatars;

    std::int32_t AvatarAmount() const { return static_cast<std::int32_t>(Avatars.size()); }
    // The picture at `avatarIdx`; the first one when the index is not below the count (or negative).
    const std::string& GetCharacter(std::int32_t avatarIdx) const;
    // A draw from the engine's random generator in [0, count - 1): the last picture is never drawn,
    // and a catalogue of one always gives its picture.
    const std::string& GetRandomCharacter() const;
    // GetCharacter of the stored "PlayerCharacter" (0 if absent).
    const std::string& GetPlayerCharacter() const;
    // Stores `characterInt` under "PlayerCharacter".
    void SetPlayerCharacter(std::int32_t characterInt) const;

    // The game's own catalogue: the pictures under assets/Characters.
    static CharacterList Default();
};

} // namespace Korvadel::Lobby
