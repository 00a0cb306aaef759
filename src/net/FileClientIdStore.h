// Keeps the client id in a small text file (for tools and tests).
#pragma once

#include "ClientIdStore.h"

#include <filesystem>

namespace net {

// The file holds the id and nothing else. A missing, unreadable or malformed file reads as no id
// (an id is 1 to 64 characters of A-Z a-z 0-9 _ -, what the server generates). Saving writes a
// temporary file next to it and renames it over the old one; a failure is reported on stderr and
// the run goes on with the id in memory.
class FileClientIdStore : public ClientIdStore {
public:
    explicit FileClientIdStore(std::filesystem::path path);

    std::optional<std::string> Load() override;
    void Save(const std::string& clientId) override;

    // A default location: $XDG_CONFIG_HOME/korvadel/<name> or ~/.config/korvadel/<name>.
    static std::filesystem::path DefaultPath(const std::string& name);
    // True for the ids the server generates (see above).
    static bool IsValidId(const std::string& clientId);

private:
    std::filesystem::path _path;
};

} // namespace net
