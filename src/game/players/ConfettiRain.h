// ConfettiRain: the winner's confetti, falling without end: two sheets of the confetti art one above
// the other, moved down together and wrapped, so the rain never shows a seam or stops.
#pragma once

#include "engine/Component.h"

#include <vector>

namespace engine {
class GameObject;
}

namespace Korvadel {

class ConfettiRain : public engine::Component {
public:
    std::vector<engine::GameObject*> sheets; // each `height` tall, laid out one above the other
    float height = 960.0f;                   // of one sheet, in logical units
    float speed = 120.0f;                    // units a second
    float sway = 14.0f;                      // units to each side, once every few seconds

protected:
    void Start() override;
    void Update(float dt) override;

private:
    std::vector<float> _baseY; // each sheet's anchored y at the start
    std::vector<float> _baseX;
    float _fallen = 0.0f;
    float _time = 0.0f;
};

} // namespace Korvadel
