// Sprite: a picture loaded by Resources (a texture of the backend and its size).
#pragma once

#include "platform/Backend.h"

#include <string>

namespace engine {

// An empty sprite (no path) draws as plain colour in an Image. A failed load returns an empty sprite
// marked `missing`, which an Image draws as a loud checker placeholder instead, so a picture that is not
// there is seen on screen (the load has logged its error). Without a backend a found file gives a
// sprite with its path and texture 0 (tests can still tell which one).
struct Sprite {
    std::string path;                // the resource path asked for, "Items/apple"
    platform::TextureId texture = 0; // 0 without a backend
    platform::Vec2 size;             // pixels; {0,0} without a backend
    bool missing = false;            // a load that failed: drawn as the placeholder

    bool empty() const { return path.empty(); }
    friend bool operator==(const Sprite& a, const Sprite& b) { return a.path == b.path; }
};

} // namespace engine
