// AvatarManager: stepping through the avatar catalogue.
#include "game/profile/AvatarManager.h"

#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Resources.h"
#include "engine/StoredSettings.h"
#include "game/profile/SettingsKeys.h"

namespace Korvadel::Lobby {

using engine::StoredSettings;

// Lets the player step through the avatar catalogue, with the stored index as the only record of
// the choice. Each step reads that index, wraps it, stores it and then refreshes the picture and
// name. AvatarList has to be set before Start runs, since every path looks the entry up there.
void AvatarManager::Start() {
    if (!StoredSettings::HasKey(SettingsKeys::AvatarIndex)) {
        StoredSettings::SetInt(SettingsKeys::AvatarIndex, 0);
    }
    SetAvatarDisplay(StoredSettings::GetInt(SettingsKeys::AvatarIndex, 0));
}

void AvatarManager::SetAvatarDisplay(std::int32_t avatarIndex) {
    const AvatarInfo& entry = AvatarList->GetAvatar(avatarIndex);
    if (AvatarImage != nullptr) {
        AvatarImage->sprite = engine::Resources::LoadSprite(entry.avatarImage);
    }
    if (AvatarName != nullptr) {
        AvatarName->text = entry.avatarName;
    }
}

void AvatarManager::IncrementAvatarIndex() {
    std::int32_t i = StoredSettings::GetInt(SettingsKeys::AvatarIndex, 0);
    // With six entries, 4 becomes 5 and 5 becomes 0; a stored index beyond the end also returns to
    // 0.
    i = (i + 1 < AvatarList->AvatarAmount()) ? i + 1 : 0;
    StoredSettings::SetInt(SettingsKeys::AvatarIndex, i);
    SetAvatarDisplay(i);
}

void AvatarManager::DecrementAvatarIndex() {
    std::int32_t i = StoredSettings::GetInt(SettingsKeys::AvatarIndex, 0);
    // Zero is first raised to the number of entries so that the shared subtraction below lands on
    // the last one: with six entries, 0 becomes 6 and 5 is stored.
    if (i == 0) {
        i = AvatarList->AvatarAmount();
    }
    StoredSettings::SetInt(SettingsKeys::AvatarIndex, i - 1);
    SetAvatarDisplay(i - 1);
}

} // namespace Korvadel::Lobby
