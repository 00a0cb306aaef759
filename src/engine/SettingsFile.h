// SettingsFile: integer and text values by key in one JSON file, written at once on every change.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The file is `<folder>/settings.json`, a JSON object whose values are integers or strings. Every
// change is written at once: to a temporary file of this process first (`settings.json.<pid>-<n>.tmp`),
// then renamed over the file, so a crash never leaves half a file. A file that cannot be parsed (or is
// not an object) is reported at error level, renamed to `settings.json.corrupt-<UTC yyyymmdd-hhmmss>`
// and the values start empty. One that cannot be read at all (permissions, not a file, read error), or a
// corrupt one that cannot be moved aside, is reported once at error level and never written: the run
// goes on with the values in memory, and the player's stored values are there again on a later run that
// can read them. A write that fails is reported at error level; the value is kept in memory.
//
// One running client owns a folder: it holds a lock on `<folder>/settings.lock` while it is open (the
// kernel drops it when the process ends, however it ends). A second client started on a folder that a
// live one owns takes `<folder>/instance-2` (then -3, ...) instead, so two windows are two players that
// never write over each other. A new instance folder starts from a copy of the owner's values without
// `instanceKeys` (what identifies one client, such as the id the server assigned), so the second window
// keeps the player's nickname and avatar but gets its own identity. When every instance folder is in
// use, the values are kept in memory only.
class SettingsFile {
public:
    // Opens (creating the folder if needed), claims the folder and reads the file.
    explicit SettingsFile(std::string folder, const std::vector<std::string>& instanceKeys = {});
    ~SettingsFile();
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    // The default when the key is missing or holds the other type.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    void SetInt(std::string_view key, int value);
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    const std::string& filePath() const { return _path; }
    // False when the file could not be read (see above): changes stay in memory.
    bool saving() const { return _saving; }
    // The default folder: $XDG_CONFIG_HOME/korvadel when that is an absolute path, else
    // $HOME/.config/korvadel.
    static std::string DefaultFolder();

    // How many instance folders a shared folder offers before the values stay in memory.
    static constexpr int MaxInstances = 16;

private:
    enum class Claimed { Yes, Busy, Unavailable };
    Claimed Claim(const std::string& folder);
    void ClaimFolder(const std::vector<std::string>& instanceKeys);
    void RemoveStaleTemporaries() const;
    void Read();
    void Write() const;

    std::string _folder;
    std::string _path;
    nlohmann::json _values = nlohmann::json::object();
    // What a new instance folder starts with (the owner's values without the instance keys).
    nlohmann::json _seed;
    int _lockFd = -1;
    bool _saving = true;
};

} // namespace engine
