// CountdownTimer: the seconds left of a timed stretch of the match (the decision ring, the lock offer,
// the dumpster's and the buyers' action time, the discard view, the auction's bidding time), counted
// down every frame and shown as a whole number.
#pragma once

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Tween.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class Label;
} // namespace engine

namespace Korvadel {

// Whole seconds, rounded up: "0" only once nothing is left (the seconds given are those a press still
// has, so 0 is when presses stop counting), and it stays at 0. In the last seconds its
// object pulses (a pop at each new whole second) and the digits turn `lastSecondsColour`. Stop() freezes
// it, showing a word in place of the digits ("SOLD" once a round has a winner).
class CountdownTimer : public engine::Component {
public:
    static constexpr long long LastSeconds = 3;

    engine::Label* timerText = nullptr;
    std::optional<platform::Color> lastSecondsColour; // none: the digits keep their colour
    // Where set, the seconds left are read from it every frame instead of counted down here.
    std::function<float()> follow;

    void SetTimer(float remainingTime);
    // Stops counting; `word` replaces the digits when it is not empty.
    void Stop(std::string_view word = {});
    float RemainingTime() const { return _remainingTime; }
    bool Running() const { return _running; }

protected:
    void Update(float dt) override;
    void OnDisable() override;

private:
    void Show();

    float _remainingTime = 0.0f;
    bool _running = true;
    long long _shown = -1;
    std::optional<platform::Color> _colour; // the digits' own colour, taken when first shown
    engine::Tween _tick;
};

} // namespace Korvadel
