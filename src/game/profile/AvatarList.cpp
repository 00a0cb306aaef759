// AvatarList: lookups and the game's catalogue.
#include "game/profile/AvatarList.h"

#include <stdexcept>
#include <string>

namespace Korvadel::Lobby {

// Maps an avatar index to its catalogue entry, falling back to the first entry for an index out of
// range and throwing only when there are no entries at all.
const AvatarInfo& AvatarList::GetAvatar(std::int32_t avatarIdx) const {
    if (Avatars.empty()) {
        throw std::logic_error("the avatar catalogue is empty");
    }
    if (avatarIdx < 0 || avatarIdx >= AvatarAmount()) {
        return Avatars.front();
    }
    return Avatars[static_cast<std::size_t>(avatarIdx)];
}

AvatarList AvatarList::Default() {
    static const char* const names[] = {"Rusty", "Nova", "Pip", "Mags", "Dex", "Juno"};
    AvatarList list;
    int index = 0;
    for (const char* name : names) {
        // One number serves all three paths, so "Nova", second in the array, gets
        // "Avatars/avatar_1". Reordering the names would change which avatar an existing index
        // means.
        const std::string n = std::to_string(index++);
        list.Avatars.push_back(
            {"Avatars/avatar_" + n, "Avatars/ingame_avatar_" + n, name, "Figures/figure_" + n});
    }
    return list;
}

} // namespace Korvadel::Lobby
