// StoredSettings: the static facade over the current engine's settings file.
#include "engine/StoredSettings.h"

#include "engine/Engine.h"
#include "engine/SettingsFile.h"

#include <filesystem>

namespace engine {

// Each call here is passed on to one SettingsFile held by the current engine. File() creates it on
// first use from the configured folder and instance keys, then hands back the same object, so
// those two config values are read only at creation. The engine is looked up on every call and
// nothing is cached here.
SettingsFile& StoredSettings::File() {
    Engine& engine = Engine::Require();
    if (!engine._settings) {
        engine._settings =
            std::make_unique<SettingsFile>(engine.config().settingsDir, engine.config().settingsInstanceKeys);
    }
    return *engine._settings;
}

std::string StoredSettings::Folder() {
    // Asking for the folder opens the settings file too, since the path comes from it.
    return std::filesystem::path(File().filePath()).parent_path().string();
}

int StoredSettings::GetInt(std::string_view key, int defaultValue) {
    return File().GetInt(key, defaultValue);
}
std::string StoredSettings::GetString(std::string_view key, std::string_view defaultValue) {
    return File().GetString(key, defaultValue);
}
void StoredSettings::SetInt(std::string_view key, int value) {
    File().SetInt(key, value);
}
void StoredSettings::SetString(std::string_view key, std::string_view value) {
    File().SetString(key, value);
}
bool StoredSettings::HasKey(std::string_view key) {
    return File().HasKey(key);
}
void StoredSettings::DeleteKey(std::string_view key) {
    File().DeleteKey(key);
}
void StoredSettings::DeleteAll() {
    File().DeleteAll();
}

} // namespace engine
