// CountdownTimer: counting down and the text.
#include "game/auction/CountdownTimer.h"

#include "engine/Label.h"

#include <cmath>
#include <fmt/format.h>

namespace Korvadel {

void CountdownTimer::SetTimer(float remainingTime) {
    _remainingTime = remainingTime;
    Show();
}

void CountdownTimer::Update(float dt) {
    _remainingTime -= dt;
    Show();
}

void CountdownTimer::Show() {
    if (timerText != nullptr) {
        timerText->text =
            fmt::format("{0}", static_cast<long long>(std::trunc(static_cast<double>(_remainingTime))));
    }
}

} // namespace Korvadel
