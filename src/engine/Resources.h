// Resources: packaged files (sprites, sounds, text) by path under the assets root.
#pragma once

#include "engine/Sprite.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Paths are relative, with '/' separators and no extension: "Items/apple". A path that is absolute or
// has a ".." part is refused (it could leave the assets folder). The assets root is
// EngineConfig::assetsRoot, by default the source tree's assets/ folder. Needs an engine.
class Resources {
public:
    // assets/<path>.png, else assets/<path>.svg, loaded through the backend (cached by path). A missing
    // or unloadable sprite logs one error per path and returns an empty Sprite marked `missing` (an
    // Image draws it as a placeholder).
    static Sprite LoadSprite(std::string_view path);
    // The whole text of assets/<path> (the path here includes its extension, "Config/rules.json");
    // nullopt with one error logged when it cannot be read.
    static std::optional<std::string> LoadTextFile(std::string_view path);
    // The full file name of assets/<path> with the first extension that exists (each written with its
    // dot, ".wav"), or an empty string (nothing is logged). For other engine parts (sounds).
    static std::string FindFile(std::string_view path, std::initializer_list<std::string_view> extensions);
    static std::string root();
};

} // namespace engine
