// Screen: the screen-sleep setting, passed to the backend.
#include "engine/Screen.h"

#include "engine/Engine.h"

namespace engine {

void Screen::SetNeverSleep(bool neverSleep) {
    Engine& engine = Engine::Require();
    engine._neverSleep = neverSleep;
    if (engine.backend() != nullptr) {
        engine.backend()->SetScreenSleepAllowed(!neverSleep);
    }
}

bool Screen::neverSleep() {
    return Engine::Require()._neverSleep;
}

} // namespace engine
