// StoredClientIdStore: keeps the client id the game server assigned in the player's stored settings.
#pragma once

#include "net/ClientIdStore.h"

namespace Korvadel::Scripts::Networking {

// The server hands a new client its id once; presenting it again on the next run keeps the same
// identity, as the browser client does with its local storage under the same key. Each settings
// folder is one device: clients run side by side (load tests) must each have their own folder.
class StoredClientIdStore : public net::ClientIdStore {
public:
    std::optional<std::string> Load() override;
    void Save(const std::string& clientId) override;
};

} // namespace Korvadel::Scripts::Networking
