// Time: the frame clock of the current engine.
#pragma once

#include <cstdint>

namespace engine {

// All zero when there is no engine. With a fixed step (EngineConfig::fixedStep) frame n has time
// n × step and deltaTime step, so the first frame is at one step, and 1 s at a 1/60 s step is frame 60.
class Time {
public:
    static float deltaTime();         // seconds between the previous frame and this one
    static double time();             // seconds since the engine started, at the start of this frame
    static std::int64_t frameCount(); // frames begun so far; 1 in the first frame
};

} // namespace engine
