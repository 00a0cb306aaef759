// Resources: finding and loading packaged files under the assets root.
#include "engine/Resources.h"

#include "engine/Engine.h"
#include "engine/Log.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {

namespace {
namespace fs = std::filesystem;

// Relative, '/'-separated, no empty, "." or ".." parts, no backslashes: cannot leave the root.
bool SafePath(std::string_view path) {
    // A zero character is refused because file functions that take C strings would end the name
    // there and open another file than the one checked.
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find('\0') != std::string_view::npos) {
        return false;
    }
    std::size_t start = 0;
    // The <= lets a trailing slash be seen: for "Items/" the second round starts at 6, the length,
    // finds an empty part and refuses the path. With < the loop would end before that.
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::string_view part =
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        if (slash == std::string_view::npos) {
            break;
        }
        start = slash + 1;
    }
    return true;
}
} // namespace

std::string Resources::root() {
    const std::string& configured = Engine::Require().config().assetsRoot;
    return configured.empty() ? std::string(KORVADEL_SOURCE_DIR) + "/assets" : configured;
}

std::string Resources::FindFile(std::string_view path, std::initializer_list<std::string_view> extensions) {
    if (!SafePath(path)) {
        return {};
    }
    const fs::path base = fs::path(root()) / fs::path(std::string(path));
    // The order of the list is the priority: when apple.png and apple.svg both exist, LoadSprite
    // gets the .png.
    for (std::string_view extension : extensions) {
        fs::path candidate = base;
        // Appends to the name as it stands, so a dot in it survives: "icon.v2" becomes
        // "icon.v2.png", where replace_extension would give "icon.png".
        candidate += std::string(extension);
        // With an error code, is_regular_file returns false instead of throwing when the file
        // can't be examined, and the next extension is tried.
        std::error_code error;
        if (fs::is_regular_file(candidate, error)) {
            return candidate.string();
        }
    }
    return {};
}

Sprite Resources::LoadSprite(std::string_view path) {
    Engine& engine = Engine::Require();
    // Keyed by the path as given, before any check. A failed result stays as well, so a file added
    // later is not picked up while its entry is in the cache.
    auto cached = engine._sprites.find(path);
    if (cached != engine._sprites.end()) {
        return cached->second; // an empty sprite is cached too, so the error is logged once
    }
    Sprite sprite;
    sprite.missing = true; // until a file is found and loaded
    if (!SafePath(path)) {
        Log::Error("Resources: refused sprite path \"{0}\"", path);
    } else if (std::string file = FindFile(path, {".png", ".svg"}); file.empty()) {
        Log::Error("Resources: no sprite \"{0}\" (.png or .svg) under {1}", path, root());
    } else if (platform::Backend* backend = engine.backend()) {
        const platform::TextureId texture = backend->LoadTexture(file);
        if (texture == 0) {
            Log::Error("Resources: cannot load sprite file {0}", file);
        } else {
            sprite = Sprite{std::string(path), texture, backend->TextureSize(texture), false};
        }
    } else {
        // Without a backend there is nothing to load into, but the file was still looked up: the
        // sprite keeps its name with texture 0 and doesn't count as missing.
        sprite = Sprite{std::string(path), 0, {}, false};
    }
    engine._sprites.emplace(std::string(path), sprite);
    return sprite;
}

std::optional<std::string> Resources::LoadTextFile(std::string_view path) {
    if (!SafePath(path)) {
        Log::Error("Resources: refused file path \"{0}\"", path);
        return std::nullopt;
    }
    const fs::path file = fs::path(root()) / fs::path(std::string(path));
    std::error_code error;
    std::ifstream in;
    if (fs::is_regular_file(file, error)) {
        // Binary mode keeps the bytes as they are in the file, with no conversion of line endings.
        in.open(file, std::ios::binary);
    }
    if (!in) {
        Log::Error("Resources: cannot read {0}", file.string());
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace engine
