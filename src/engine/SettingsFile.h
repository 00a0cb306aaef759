// SettingsFile: integer and text values by key in one JSON file, written at once on every change.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace engine {

// The file is `<folder>/settings.json`, a JSON object whose values are integers or strings. Every
// change is written at once: to `settings.json.tmp` first, then renamed over the file, so a crash never
// leaves half a file. A file that cannot be parsed (or is not an object) is reported at error level,
// renamed to `settings.json.corrupt-<UTC yyyymmdd-hhmmss>` and the values start empty; one that cannot be
// read at all is reported and left where it is. A write that fails is reported at error level; the
// value is kept in memory.
class SettingsFile {
public:
    // Opens (creating the folder if needed) and reads the file.
    explicit SettingsFile(std::string folder);

    // The default when the key is missing or holds the other type.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    void SetInt(std::string_view key, int value);
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    const std::string& filePath() const { return _path; }
    // The default folder: $XDG_CONFIG_HOME/korvadel when that is an absolute path, else
    // $HOME/.config/korvadel.
    static std::string DefaultFolder();

private:
    void Read();
    void Write() const;

    std::string _folder;
    std::string _path;
    nlohmann::json _values = nlohmann::json::object();
};

} // namespace engine
