// CountdownTimer: counting down, the text and the pulse of the last seconds.
#include "game/auction/CountdownTimer.h"

#include "engine/GameObject.h"
#include "engine/Label.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace Korvadel {

void CountdownTimer::SetTimer(float remainingTime) {
    _remainingTime = std::max(remainingTime, 0.0f);
    _running = true;
    Show();
}

void CountdownTimer::Stop(std::string_view word) {
    _running = false;
    _tick.Kill();
    gameObject()->transform.localScale = {1.0f, 1.0f};
    if (timerText != nullptr && !word.empty()) {
        timerText->text = std::string(word);
    }
}

void CountdownTimer::Update(float dt) {
    if (!_running) {
        return;
    }
    _remainingTime = std::max(follow ? follow() : _remainingTime - dt, 0.0f);
    Show();
}

void CountdownTimer::OnDisable() {
    _tick.Kill(); // a popup closed mid-tick opens again at its own size
    gameObject()->transform.localScale = {1.0f, 1.0f};
}

void CountdownTimer::Show() {
    // Rounded up: "1" through the last second in which a press still counts, "0" only once presses stop
    // (a float a hair above a whole second, from the frame steps, is that second).
    const auto whole = static_cast<long long>(std::ceil(static_cast<double>(_remainingTime) - 1e-4));
    if (whole < _shown && whole <= LastSeconds) {
        _tick.Kill();
        gameObject()->transform.localScale = {1.22f, 1.22f};
        _tick = engine::Tween::Scale(gameObject(), 1.0f, 0.3f);
    }
    _shown = whole;
    if (timerText != nullptr) {
        timerText->text = fmt::format("{0}", whole);
        if (!_colour) {
            _colour = timerText->color;
        }
        timerText->color = whole <= LastSeconds && lastSecondsColour ? *lastSecondsColour : *_colour;
    }
}

} // namespace Korvadel
