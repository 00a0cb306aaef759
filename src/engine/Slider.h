// Slider: a value between a minimum and a maximum, set by code or by pressing and dragging along it.
#pragma once

#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Selectable.h"

namespace engine {

// The value always lies within [minValue, maxValue] (rounded to a whole number when wholeNumbers is
// set). Every setter that changes the value, the bounds included, raises onValueChanged(value) when
// the value actually changes, and never otherwise. A press on the slider's rectangle sets the value
// from the pointer's horizontal position (left edge = minimum) and a drag follows the pointer, while
// the slider is interactable. Defaults: 0..1, value 0.
//
// The look is made of objects the scene builder provides: `fillRect` gets anchorMin.x = 0 and
// anchorMax.x = the normalized value (give it stretched vertical anchors and no size delta), and
// `handleRect` gets both x anchors at the normalized value.
class Slider : public Selectable {
public:
    Event<float> onValueChanged;
    Ref<GameObject> fillRect;   // may be empty
    Ref<GameObject> handleRect; // may be empty

    float minValue() const { return _minValue; }
    float maxValue() const { return _maxValue; }
    bool wholeNumbers() const { return _wholeNumbers; }
    float value() const { return _value; }
    // 0..1 between minimum and maximum (0 when they are equal).
    float normalizedValue() const;

    void SetMinValue(float minValue);
    void SetMaxValue(float maxValue);
    void SetWholeNumbers(bool wholeNumbers);
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    void SetNormalizedValue(float normalized);

    void OnPointerDown(const PointerEvent& event) override;
    void OnDrag(const PointerEvent& event) override;

protected:
    void OnEnable() override;

private:
    float Clamped(float value) const;
    void Set(float value, bool notify);
    void SetFromPointer(Vec2 position);
    void UpdateVisuals();

    float _minValue = 0.0f;
    float _maxValue = 1.0f;
    bool _wholeNumbers = false;
    float _value = 0.0f;
};

} // namespace engine
