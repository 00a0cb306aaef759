// Reference-counted initialisation of SDL, SDL2_ttf and SDL2_image.
#include "platform/SdlLibraries.h"

#include "platform/Backend.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <mutex>
#include <stdexcept>
#include <string>

namespace platform {

namespace {
int companionUsers = 0;
// Backends may start and end on several threads (a load run): the counts and SDL's start-up are shared.
std::mutex& StartMutex() {
    static std::mutex mutex;
    return mutex;
}
} // namespace

SdlLibraries::SdlLibraries(std::uint32_t subsystems) : _subsystems(subsystems) {
    std::lock_guard lock(StartMutex());
    if (SDL_InitSubSystem(subsystems) != 0) {
        throw std::runtime_error(std::string("SDL could not start: ") + SDL_GetError());
    }
    if (companionUsers == 0) {
        if (TTF_Init() != 0) {
            std::string reason = TTF_GetError();
            SDL_QuitSubSystem(subsystems);
            throw std::runtime_error("SDL2_ttf could not start: " + reason);
        }
        // PNG support is required; SVG is built into SDL2_image and needs no start-up.
        if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
            std::string reason = IMG_GetError();
            TTF_Quit();
            SDL_QuitSubSystem(subsystems);
            throw std::runtime_error("SDL2_image could not start PNG support: " + reason);
        }
    }
    ++companionUsers;
}

SdlLibraries::~SdlLibraries() {
    std::lock_guard lock(StartMutex());
    if (--companionUsers == 0) {
        IMG_Quit();
        TTF_Quit();
    }
    SDL_QuitSubSystem(_subsystems);
}

void ReleaseThreadResources() {
    SDL_TLSCleanup();
}

} // namespace platform
