// RealTimePacer: keeps a fixed-step (headless) run in step with the wall clock, so that what the game
// times in seconds (the "ready" delay, the popups' stay) lasts as long against a real server as it does
// on a phone, and an idle client does not spin a core.
#pragma once

#include "engine/Component.h"

#include <chrono>

namespace Korvadel {

// Each Update sleeps until the wall-clock time since the first frame reaches the engine's frame time.
// A run that falls behind (a slow frame) does not sleep until it has caught up.
class RealTimePacer : public engine::Component {
protected:
    void Update(float dt) override;

private:
    bool _started = false;
    std::chrono::steady_clock::time_point _origin;
    double _originTime = 0.0;
};

} // namespace Korvadel
