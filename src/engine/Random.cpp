// Random: ranges over the current engine's generator.
#include "engine/Random.h"

#include "engine/Engine.h"

namespace engine {

void Random::InitState(std::uint32_t seed) {
    Engine::Require()._random.seed(seed);
}

int Random::Range(int min, int max) {
    if (max <= min) {
        return min;
    }
    std::uniform_int_distribution<int> distribution(min, max - 1);
    return distribution(Engine::Require()._random);
}

float Random::Range(float min, float max) {
    if (!(max > min)) {
        return min;
    }
    return min + (max - min) * value();
}

float Random::value() {
    // Every 32-bit draw maps onto [0, 1] with both ends reachable.
    const std::uint32_t draw = static_cast<std::uint32_t>(Engine::Require()._random());
    return static_cast<float>(static_cast<double>(draw) / 4294967295.0);
}

} // namespace engine
