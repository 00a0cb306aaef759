// AvatarInfo: one entry of the avatar catalogue.
#pragma once

#include <string>

namespace Korvadel::Lobby {

// Pictures are resource paths (engine::Resources::LoadSprite), e.g. "Avatars/avatar_0".
struct AvatarInfo {
    std::string avatarImage;       // as shown in the lobby, rankings, lists and popups
    std::string ingameAvatarImage; // as shown on the player figures of the map
    std::string avatarName;        // display name, shown in the lobby
    // The map figure's pose pictures: this prefix + "_default", "_running_0", ... (FigurePose).
    std::string figureSprites;
};

} // namespace Korvadel::Lobby
