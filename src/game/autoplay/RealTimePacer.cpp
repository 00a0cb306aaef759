// RealTimePacer: sleeping to the wall clock.
#include "game/autoplay/RealTimePacer.h"

#include "engine/Time.h"

#include <thread>

namespace Korvadel {

// Sleeps each frame until the wall clock has advanced as far as engine time since the first
// Update.
void RealTimePacer::Update(float) {
    const auto now = std::chrono::steady_clock::now();
    if (!_started) {
        _started = true;
        _origin = now;
        _originTime = engine::Time::time();
        return;
    }
    // Measured from the fixed origin, not the previous frame, so small oversleeps do not add up.
    const auto due = _origin + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                   std::chrono::duration<double>(engine::Time::time() - _originTime));
    if (due > now) {
        std::this_thread::sleep_until(due);
    }
}

} // namespace Korvadel
