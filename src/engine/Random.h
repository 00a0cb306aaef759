// Random: the seedable random generator of the current engine.
#pragma once

#include <cstdint>

namespace engine {

// One Mersenne Twister per engine, seeded from EngineConfig::seed (or the system). Needs an engine.
class Random {
public:
    static void InitState(std::uint32_t seed);
    // An integer in [min, max): the upper bound is excluded. Returns min when max <= min.
    static int Range(int min, int max);
    // A float in [min, max]: both bounds included. Returns min when max <= min.
    static float Range(float min, float max);
    // A float in [0, 1].
    static float value();
};

} // namespace engine
