// ConfettiRain: moving the sheets.
#include "game/players/ConfettiRain.h"

#include "engine/GameObject.h"

#include <cmath>

namespace Korvadel {

void ConfettiRain::Start() {
    for (engine::GameObject* sheet : sheets) {
        _baseX.push_back(sheet->transform.anchoredPosition.x);
        _baseY.push_back(sheet->transform.anchoredPosition.y);
    }
}

void ConfettiRain::Update(float dt) {
    if (height <= 0.0f) {
        return;
    }
    _time += dt;
    _fallen = std::fmod(_fallen + speed * dt, height);
    const float side = sway * std::sin(_time * 1.3f);
    for (std::size_t i = 0; i < sheets.size() && i < _baseY.size(); ++i) {
        // The anchored y grows downwards (the layout is y down); past the bottom a sheet comes back on top.
        sheets[i]->transform.anchoredPosition = {_baseX[i] + side, _baseY[i] + _fallen};
    }
}

} // namespace Korvadel
