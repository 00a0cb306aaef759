// AvatarList: the avatar catalogue; a player's avatar index is a place in it.
#pragma once

#include "game/profile/AvatarInfo.h"

#include <cstdint>
#include <vector>

namespace Korvadel::Lobby {

// A configuration asset with at least one entry (the scene set-up fills it).
struct AvatarList {
    std::vector<AvatarInfo> Avatars;

    std::int32_t AvatarAmount() const { return static_cast<std::int32_t>(Avatars.size()); }
    // The entry at `avatarIdx`; the first entry when the index is not below the number of entries
    // (and, since no operation produces one, also for a negative index rather than reading outside).
    const AvatarInfo& GetAvatar(std::int32_t avatarIdx) const;

    // The game's own catalogue: the pictures under assets/Avatars.
    static AvatarList Default();
};

} // namespace Korvadel::Lobby
