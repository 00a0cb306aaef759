// Toggle: an on/off switch that flips on click and raises onValueChanged when its state changes.
#pragma once

#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Selectable.h"

namespace engine {

// The check mark is `graphic`, an object shown while the toggle is on (kept in step when it is set,
// and whenever the toggle becomes active). Off by default.
class Toggle : public Selectable {
public:
    Event<bool> onValueChanged;
    Ref<GameObject> graphic; // shown while on; may be empty

    bool isOn() const { return _isOn; }
    // Sets the state; raises onValueChanged(isOn) only when it changes.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    void OnPointerClick(const PointerEvent& event) override;

protected:
    void OnEnable() override;

private:
    void ShowGraphic();

    bool _isOn = false;
};

} // namespace engine
