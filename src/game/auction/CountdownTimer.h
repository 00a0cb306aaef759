// CountdownTimer: the seconds left of a timed action (the dumpster's action time, the auction's
// bidding time), counted down every frame and shown as a whole number.
#pragma once

#include "engine/Component.h"
#include "engine/Tween.h"

namespace engine {
class Label;
} // namespace engine

namespace Korvadel {

// In the last seconds its object (the ring) ticks: a short pop at each new whole second.
// Not clamped: past zero it goes on below zero until the screen that shows it closes; the server ends
// the phase by itself.
class CountdownTimer : public engine::Component {
public:
    engine::Label* timerText = nullptr;

    void SetTimer(float remainingTime);
    float RemainingTime() const { return _remainingTime; }

protected:
    void Update(float dt) override;
    void OnDisable() override;

private:
    void Show();

    float _remainingTime = 0.0f;
    long long _shown = 0;
    engine::Tween _tick;
};

} // namespace Korvadel
