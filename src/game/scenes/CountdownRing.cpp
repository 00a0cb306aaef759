// CountdownRing: the ring, its clock and its digits.
#include "game/scenes/CountdownRing.h"

#include "game/auction/CountdownTimer.h"
#include "game/scenes/Ui.h"

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Label.h"

namespace Korvadel {

namespace {

constexpr engine::Color InkColour{45, 42, 62, 255};     // the art's outline plum, for words on cream
constexpr engine::Color RedInkColour{196, 58, 52, 255}; // the art's red, darkened to read on cream

} // namespace

CountdownTimer* BuildCountdownRing(engine::GameObject* parent, engine::Vec2 position, float diameter) {
    engine::GameObject* ring =
        Ui::Picture(parent, "Countdown", "UI/timer_ring_back", position, {diameter, diameter})->gameObject();
    const float half = diameter / 2.0f;
    const float icon = diameter * 0.3f;
    Ui::Picture(ring, "Clock", "Icons/clock", {half, diameter * 0.28f}, {icon, icon});
    engine::Label* seconds = Ui::Text(ring, "Text", "", {half, diameter * 0.62f},
                                      {diameter * 0.78f, diameter * 0.42f}, diameter * 0.34f, true);
    seconds->color = InkColour;
    seconds->shrinkToFit = true; // "SOLD" in place of the digits once an auction has its winner
    auto* timer = ring->AddComponent<CountdownTimer>();
    timer->timerText = seconds;
    timer->lastSecondsColour = RedInkColour;
    return timer;
}

} // namespace Korvadel
