// SettingsFile: reading, atomic writing and setting aside a corrupt settings file.
#include "engine/SettingsFile.h"

#include "engine/Log.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

namespace engine {

namespace fs = std::filesystem;

std::string SettingsFile::DefaultFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        return (fs::path(xdg) / "korvadel").string();
    }
    const char* home = std::getenv("HOME");
    return (fs::path(home != nullptr && home[0] != '\0' ? home : ".") / ".config" / "korvadel").string();
}

SettingsFile::SettingsFile(std::string folder) : _folder(std::move(folder)) {
    if (_folder.empty()) {
        _folder = DefaultFolder();
    }
    _path = (fs::path(_folder) / "settings.json").string();
    std::error_code error;
    fs::create_directories(_folder, error);
    if (error) {
        Log::Error("Stored settings: cannot create folder {0}: {1}", _folder, error.message());
    }
    Read();
}

void SettingsFile::Read() {
    std::error_code error;
    if (!fs::exists(_path, error)) {
        return;
    }
    std::ifstream in(_path, std::ios::binary);
    if (!in) {
        // Unreadable is not corrupt: leave the file where it is (the next change replaces it).
        Log::Error("Stored settings: cannot read {0}: {1}; starting with defaults", _path,
                   std::strerror(errno));
        return;
    }
    std::ostringstream text;
    text << in.rdbuf();
    nlohmann::json parsed = nlohmann::json::parse(text.str(), nullptr, false);
    if (!parsed.is_discarded() && parsed.is_object()) {
        _values = std::move(parsed);
        return;
    }
    // Keep the damaged file for whoever wants to look at it, and start from defaults.
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    std::string aside = _path + ".corrupt-" + stamp;
    for (int n = 1; fs::exists(aside, error); ++n) {
        aside = _path + ".corrupt-" + stamp + "-" + std::to_string(n);
    }
    fs::rename(_path, aside, error);
    if (error) {
        Log::Error(
            "Stored settings file {0} is corrupt and could not be moved aside: {1}; starting with defaults",
            _path, error.message());
    } else {
        Log::Error("Stored settings file {0} is corrupt; moved aside to {1}; starting with defaults", _path,
                   aside);
    }
    _values = nlohmann::json::object();
}

void SettingsFile::Write() const {
    const std::string temp = _path + ".tmp";
    const std::string text = _values.dump(2) + "\n";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        Log::Error("Stored settings: cannot write {0}: {1}", temp, std::strerror(errno));
        return;
    }
    std::size_t written = 0;
    bool ok = true;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            ok = false;
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    const int writeErrno = errno;
    ok = ok && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) {
        Log::Error("Stored settings: cannot write {0}: {1}", temp, std::strerror(writeErrno));
        ::unlink(temp.c_str());
        return;
    }
    if (std::rename(temp.c_str(), _path.c_str()) != 0) {
        Log::Error("Stored settings: cannot replace {0}: {1}", _path, std::strerror(errno));
        ::unlink(temp.c_str());
    }
}

int SettingsFile::GetInt(std::string_view key, int defaultValue) const {
    auto found = _values.find(key);
    if (found == _values.end() || !found->is_number_integer()) {
        return defaultValue;
    }
    const auto value = found->get<std::int64_t>();
    if (value < INT32_MIN || value > INT32_MAX) {
        return defaultValue;
    }
    return static_cast<int>(value);
}

std::string SettingsFile::GetString(std::string_view key, std::string_view defaultValue) const {
    auto found = _values.find(key);
    if (found == _values.end() || !found->is_string()) {
        return std::string(defaultValue);
    }
    return found->get<std::string>();
}

void SettingsFile::SetInt(std::string_view key, int value) {
    _values[std::string(key)] = value;
    Write();
}

void SettingsFile::SetString(std::string_view key, std::string_view value) {
    _values[std::string(key)] = std::string(value);
    Write();
}

bool SettingsFile::HasKey(std::string_view key) const {
    return _values.contains(key);
}

void SettingsFile::DeleteKey(std::string_view key) {
    if (_values.erase(std::string(key)) > 0) {
        Write();
    }
}

void SettingsFile::DeleteAll() {
    _values = nlohmann::json::object();
    Write();
}

} // namespace engine
