// CountdownTimer: the seconds left of a timed action (the dumpster's action time, the auction's
// bidding time), counted down every frame and shown as a whole number.
#pragma once

#include "engine/Component.h"

namespace engine {
class Label;
} // namespace engine

namespace Korvadel {

// Not clamped: past zero it goes on below zero until the screen that shows it closes; the server ends
// the phase by itself.
class CountdownTimer : public engine::Component {
public:
    engine::Label* timerText = nullptr;

    void SetTimer(float remainingTime);
    float RemainingTime() const { return _remainingTime; }

protected:
    void Update(float dt) override;

private:
    void Show();

    float _remainingTime = 0.0f;
};

} // namespace Korvadel
