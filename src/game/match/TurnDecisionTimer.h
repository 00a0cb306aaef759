// TurnDecisionTimer: fills an image from empty to full over the length of the current phase, so the
// player sees how much of the decision or action time is used.
#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "net/schema/Record.h"
#include "net/schema/Signal.h"

namespace Korvadel::Scripts::Networking {
struct RoomReference;
} // namespace Korvadel::Scripts::Networking

namespace engine {
class Image;
}

namespace Korvadel {

class CountdownTimer;
class PhaseClock;

// With a PhaseClock in the scene the ring and its digits follow it: the phase's time from when this
// client saw it begin, and in the lock phase the current lock offer's. Without one (the ring on its
// own):
// the target is whole seconds of the configuration's timeout (milliseconds, truncated): "DECISION"
// uses decisionTimeout, "ACTION" actionTimeout; any other phase keeps the last target but restarts the
// fill. A target of 0 (no configuration yet) leaves the image empty rather than dividing by zero.
class TurnDecisionTimer : public engine::Component {
public:
    Scripts::Networking::RoomReference* roomRef = nullptr;
    float currentTime = 0.0f;   // seconds elapsed in the phase
    float currentTarget = 0.0f; // seconds the phase lasts
    engine::Image* timerImage = nullptr;
    CountdownTimer* countdown = nullptr; // optional: the seconds left as digits

protected:
    void OnEnable() override;
    void Start() override;
    void Update(float dt) override;
    void OnDestroy() override;

private:
    void SetTarget();
    bool Joined() const;

    net::schema::Subscription _matchSubscription;
    engine::Ref<PhaseClock> _clock; // the scene's, found before the first frame (again if it goes)
    bool _followsClock = false;     // a clock was found: one is looked for again when it goes
};

} // namespace Korvadel
