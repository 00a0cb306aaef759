// StoredSettings: the player's stored values ("PlayerNickName", "SoundMute", ...) of the current engine.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// Static facade over the engine's SettingsFile (see SettingsFile.h for the file and its guarantees),
// opened on first use in EngineConfig::settingsDir or the default folder. Needs an engine.
class StoredSettings {
public:
    static int GetInt(std::string_view key, int defaultValue = 0);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static void SetInt(std::string_view key, int value);
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // The folder the values are kept in: the configured one, or the instance folder a client takes
    // when another running client holds it.
    static std::string Folder();

private:
    static class SettingsFile& File();
};

} // namespace engine
