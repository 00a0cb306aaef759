// SharedFont: the process's faces by file and pixel size, opened and closed under FreeType's lock.
#include "platform/SharedFont.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <map>
#include <utility>

namespace platform {

namespace {

// FreeType's library (one for the process, inside SDL2_ttf) must not open or close faces on two threads
// at once; drawing with a face is safe while no other thread draws with the same one.
std::mutex& FaceMutex() {
    static std::mutex mutex;
    return mutex;
}

// The faces held by anyone, by the address of their file's bytes (SdlText shares the files per process)
// and pixel size. An entry whose face has gone is dropped by the next open.
struct Registry {
    std::mutex mutex;
    std::map<std::pair<const void*, int>, std::weak_ptr<SharedFont>> faces;
};

Registry& Faces() {
    static Registry registry;
    return registry;
}

} // namespace

SharedFont::SharedFont(std::shared_ptr<const std::vector<char>> file, TTF_Font* font)
    : _file(std::move(file)), _font(font) {}

SharedFont::~SharedFont() {
    std::lock_guard lock(FaceMutex());
    TTF_CloseFont(_font);
}

std::shared_ptr<SharedFont> SharedFont::Open(const std::shared_ptr<const std::vector<char>>& file,
                                             int pixelSize, std::string& error) {
    Registry& registry = Faces();
    // Held while the face opens, so two threads asking for the same new size open it once.
    std::lock_guard lock(registry.mutex);
    const std::pair<const void*, int> key{file->data(), pixelSize};
    if (auto held = registry.faces[key].lock()) {
        return held;
    }
    std::erase_if(registry.faces, [](const auto& entry) { return entry.second.expired(); });
    SDL_RWops* rw = SDL_RWFromConstMem(file->data(), static_cast<int>(file->size()));
    TTF_Font* font = nullptr;
    if (rw != nullptr) {
        std::lock_guard faceLock(FaceMutex());
        font = TTF_OpenFontRW(rw, 1, pixelSize);
    }
    if (font == nullptr) {
        error = TTF_GetError();
        return nullptr;
    }
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    auto face = std::make_shared<SharedFont>(file, font);
    registry.faces[key] = face;
    return face;
}

std::size_t SharedFont::OpenCount() {
    Registry& registry = Faces();
    std::lock_guard lock(registry.mutex);
    return static_cast<std::size_t>(std::count_if(registry.faces.begin(), registry.faces.end(),
                                                  [](const auto& entry) { return !entry.second.expired(); }));
}

} // namespace platform
