// Time: the current engine's frame clock.
#include "engine/Time.h"

#include "engine/Engine.h"

namespace engine {

// Each call looks up the current engine afresh and passes on its clock, falling back to zero so
// that callers need no engine check.
float Time::deltaTime() {
    Engine* engine = Engine::Current();
    return engine != nullptr ? engine->deltaTime() : 0.0f;
}

double Time::time() {
    Engine* engine = Engine::Current();
    return engine != nullptr ? engine->time() : 0.0;
}

std::int64_t Time::frameCount() {
    Engine* engine = Engine::Current();
    return engine != nullptr ? engine->frameCount() : 0;
}

} // namespace engine
