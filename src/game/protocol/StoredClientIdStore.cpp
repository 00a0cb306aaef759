// StoredClientIdStore: the client id under the stored-settings key the browser client uses.
#include "game/protocol/StoredClientIdStore.h"

#include "engine/StoredSettings.h"
#include "game/profile/SettingsKeys.h"

namespace Korvadel::Scripts::Networking {

std::optional<std::string> StoredClientIdStore::Load() {
    if (!engine::StoredSettings::HasKey(SettingsKeys::ClientId)) {
        return std::nullopt;
    }
    std::string id = engine::StoredSettings::GetString(SettingsKeys::ClientId);
    if (id.empty()) {
        return std::nullopt;
    }
    return id;
}

void StoredClientIdStore::Save(const std::string& clientId) {
    engine::StoredSettings::SetString(SettingsKeys::ClientId, clientId);
}

} // namespace Korvadel::Scripts::Networking
