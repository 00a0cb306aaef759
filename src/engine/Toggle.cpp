// Toggle: state changes and the check mark.
#include "engine/Toggle.h"

namespace engine {

// Clicks and code both change the state here; an equal state returns early, and otherwise the
// state and check mark are updated before listeners run, so they already see the new state.
void Toggle::SetIsOn(bool on) {
    if (_isOn == on) {
        return;
    }
    SetIsOnWithoutNotify(on);
    onValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    _isOn = on;
    ShowGraphic();
}

void Toggle::OnPointerClick(const PointerEvent& event) {
    if (Accepts(event)) {
        SetIsOn(!_isOn);
    }
}

void Toggle::OnEnable() {
    ShowGraphic();
}

void Toggle::ShowGraphic() {
    if (GameObject* mark = graphic.Get(); mark != nullptr && mark->activeSelf() != _isOn) {
        mark->SetActive(_isOn);
    }
}

} // namespace engine
