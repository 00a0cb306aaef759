// Time: the frame clock of the current engine.
#pragma once

#include <cstdint>

namespace engine {

// All zero when there is no engine.
class Time {
public:
    static float deltaTime();         // seconds between the previous frame and this one
    static double time();             // seconds since the engine started, at the start of this frame
    static std::int64_t frameCount(); // frames begun so far; 1 in the first frame
};

} // namespace engine
