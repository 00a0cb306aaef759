// AvatarManager: the lobby's avatar chooser (previous / next), writing the choice to stored settings.
#pragma once

#include "engine/Component.h"
#include "game/profile/AvatarList.h"
#include "game/profile/SettingsKeys.h"

#include <cstdint>

namespace engine {
class Image;
class Label;
} // namespace engine

namespace Korvadel::Lobby {

class AvatarManager : public engine::Component {
public:
    static constexpr const char* AvatarIndexKey = SettingsKeys::AvatarIndex;

    const Lobby::AvatarList* AvatarList = nullptr;
    engine::Image* AvatarImage = nullptr; // the chosen avatar's avatarImage
    engine::Label* AvatarName = nullptr;  // the chosen avatar's avatarName

    // Next avatar, wrapping to the first after the last; stored at once.
    void IncrementAvatarIndex();
    // Previous avatar, wrapping to the last before the first; stored at once.
    void DecrementAvatarIndex();
    void SetAvatarDisplay(std::int32_t avatarIndex);

protected:
    // Stores 0 when no index is stored yet, then shows the stored one.
    void Start() override;
};

} // namespace Korvadel::Lobby
