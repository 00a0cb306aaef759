// Process-wide start-up and shut-down of SDL and its companions, shared by every backend alive.
#pragma once

#include <cstdint>

namespace platform {

// Holding one keeps SDL's `subsystems`, SDL2_ttf and SDL2_image initialised; the last one released shuts
// them down again. SDL's own subsystems are reference counted; the companions are counted here.
class SdlLibraries {
public:
    // Throws std::runtime_error with SDL's message when a subsystem or a companion cannot start.
    explicit SdlLibraries(std::uint32_t subsystems);
    ~SdlLibraries();
    SdlLibraries(const SdlLibraries&) = delete;
    SdlLibraries& operator=(const SdlLibraries&) = delete;

private:
    std::uint32_t _subsystems;
};

} // namespace platform
