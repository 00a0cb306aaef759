// CountdownRing: the ring with the seconds left that every timed popup shows (the dumpster, the sale,
// the lock offer, the locked popup, the discard view, the auction).
#pragma once

#include "engine/RectTransform.h"

#include <string>

namespace engine {
class GameObject;
} // namespace engine

namespace Korvadel {

class CountdownTimer;

// A ring `diameter` units wide centred at `position` of `parent`, a clock over whole-second digits in
// the art's ink, red in the last seconds; the returned timer is on the ring's object "Countdown".
CountdownTimer* BuildCountdownRing(engine::GameObject* parent, engine::Vec2 position, float diameter);

} // namespace Korvadel
