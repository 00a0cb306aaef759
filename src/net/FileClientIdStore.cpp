// File-based client id storage.
#include "FileClientIdStore.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

#include <unistd.h>

namespace net {

// Stores a client id in a file and checks it whenever it is read back. Load() and the client share
// IsValidId(), so text of the wrong form counts as no id. Save() writes a temporary file and
// renames it over the target, so a reader finds either the old file or the new one. Failures are
// printed and not thrown.
FileClientIdStore::FileClientIdStore(std::filesystem::path path) : _path(std::move(path)) {}

bool FileClientIdStore::IsValidId(const std::string& clientId) {
    if (clientId.empty() || clientId.size() > 64) {
        return false;
    }
    for (char c : clientId) {
        // Explicit ranges keep the test independent of the locale and admit only characters that
        // need no escaping in a URL.
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-';
        if (!ok) {
            return false;
        }
    }
    return true;
}

std::optional<std::string> FileClientIdStore::Load() {
    std::ifstream in(_path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string text;
    char buffer[128];
    // 128 bytes hold the longest id of 64 characters with its line ending. Longer text is cut here
    // but is still over the limit and is refused.
    in.read(buffer, sizeof buffer);
    text.assign(buffer, static_cast<std::size_t>(in.gcount()));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    if (!IsValidId(text)) {
        std::fprintf(stderr, "net: ignoring malformed client id file %s\n", _path.c_str());
        return std::nullopt;
    }
    return text;
}

void FileClientIdStore::Save(const std::string& clientId) {
    std::error_code ec;
    // A bare file name has no directory to create. An error here is not reported by itself;
    // opening the temporary file then fails.
    if (_path.has_parent_path()) {
        std::filesystem::create_directories(_path.parent_path(), ec);
    }
    // Unique per process and save: two clients saving at once never write through the same file.
    static std::atomic<unsigned> saves{0};
    const std::filesystem::path temporary =
        _path.string() + "." + std::to_string(::getpid()) + "-" + std::to_string(saves++) + ".tmp";
    {
        // The inner block closes the stream before the rename. The temporary file lies in the
        // target's directory, so the rename stays within one file system.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << clientId << '\n';
        if (!out) {
            std::fprintf(stderr, "net: cannot write client id file %s\n", temporary.c_str());
            return;
        }
    }
    std::filesystem::rename(temporary, _path, ec);
    if (ec) {
        std::fprintf(stderr, "net: cannot replace client id file %s: %s\n", _path.c_str(),
                     ec.message().c_str());
        // The old file is still in place, so only the temporary one is cleaned up.
        std::filesystem::remove(temporary, ec);
    }
}

// A variable that is set but empty counts as unset. With neither variable the result is the bare
// name, relative to the working directory.
std::filesystem::path FileClientIdStore::DefaultPath(const std::string& name) {
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config) {
        return std::filesystem::path(config) / "korvadel" / name;
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".config" / "korvadel" / name;
    }
    return std::filesystem::path(name);
}

} // namespace net
