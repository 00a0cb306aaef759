// CountdownTimer: counting down and the text.
#include "game/auction/CountdownTimer.h"

#include "engine/GameObject.h"
#include "engine/Label.h"

#include <cmath>
#include <fmt/format.h>

namespace Korvadel {

// Counts a remaining time down by each frame's delta and, whenever the time is set or updated,
// redraws it as a whole number, with a short scale pop for the last few seconds.
void CountdownTimer::SetTimer(float remainingTime) {
    _remainingTime = remainingTime;
    Show();
}

void CountdownTimer::Update(float dt) {
    _remainingTime -= dt;
    Show();
}

void CountdownTimer::OnDisable() {
    _tick.Kill(); // a popup closed mid-tick opens again at its own size
    gameObject()->transform.localScale = {1.0f, 1.0f};
}

void CountdownTimer::Show() {
    constexpr long long LastSeconds = 3;
    const auto whole = static_cast<long long>(std::trunc(static_cast<double>(_remainingTime)));
    // Only a falling number pops: going from 4.01 to 3.99 pops at 3, while SetTimer(3) over a
    // shown 0 does not.
    if (whole < _shown && whole >= 0 && whole <= LastSeconds) {
        _tick.Kill();
        gameObject()->transform.localScale = {1.22f, 1.22f};
        _tick = engine::Tween::Scale(gameObject(), 1.0f, 0.3f);
    }
    _shown = whole;
    if (timerText != nullptr) {
        timerText->text = fmt::format("{0}", whole);
    }
}

} // namespace Korvadel
