// Slider: clamping, change notification, pointer dragging and the fill and handle layout.
#include "engine/Slider.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Setters, bound changes and pointer input all end in Set, which limits the new value here, stores
// it, moves the fill and handle and then, if asked, tells the listeners. The bounds are put in
// order first because std::clamp needs low <= high, and a NaN value becomes the low bound.
float Slider::Clamped(float value) const {
    const float low = std::min(_minValue, _maxValue), high = std::max(_minValue, _maxValue);
    float clamped = std::isnan(value) ? low : std::clamp(value, low, high);
    if (_wholeNumbers) {
        clamped = std::round(clamped);
    }
    return clamped;
}

float Slider::normalizedValue() const {
    // Equal bounds would divide by zero below.
    if (_maxValue == _minValue) {
        return 0.0f;
    }
    // Swapped bounds work too, as both differences turn negative: minimum 10, maximum 0 and value
    // 7.5 give -2.5 / -10 = 0.25.
    return std::clamp((_value - _minValue) / (_maxValue - _minValue), 0.0f, 1.0f);
}

void Slider::Set(float value, bool notify) {
    const float next = Clamped(value);
    const bool changed = next != _value;
    _value = next;
    UpdateVisuals();
    // The value is already stored here, so a listener that sets the same value again raises no
    // second event.
    if (changed && notify) {
        onValueChanged.Invoke(_value);
    }
}

void Slider::SetMinValue(float minValue) {
    _minValue = minValue;
    Set(_value, true);
}

void Slider::SetMaxValue(float maxValue) {
    _maxValue = maxValue;
    // Passing the stored value back fits it to the new bound: 5 under a maximum lowered to 3
    // becomes 3 and is reported. If the value still fits, only the visuals move.
    Set(_value, true);
}

void Slider::SetWholeNumbers(bool wholeNumbers) {
    _wholeNumbers = wholeNumbers;
    Set(_value, true);
}

void Slider::SetValue(float value) {
    Set(value, true);
}

void Slider::SetValueWithoutNotify(float value) {
    Set(value, false);
}

void Slider::SetNormalizedValue(float normalized) {
    Set(_minValue + (_maxValue - _minValue) * std::clamp(normalized, 0.0f, 1.0f), true);
}

void Slider::SetFromPointer(Vec2 position) {
    const Rect rect = gameObject()->WorldRect();
    // Without a width there is no fraction to compute, so the value stays as it is.
    if (rect.w <= 0.0f) {
        return;
    }
    SetNormalizedValue((position.x - rect.x) / rect.w);
}

void Slider::OnPointerDown(const PointerEvent& event) {
    Selectable::OnPointerDown(event);
    if (isPressed()) {
        SetFromPointer(event.position);
    }
}

void Slider::OnDrag(const PointerEvent& event) {
    if (isPressed() && interactable) {
        SetFromPointer(event.position);
    }
}

void Slider::OnEnable() {
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    const float t = normalizedValue();
    if (GameObject* fill = fillRect.Get()) {
        fill->transform.anchorMin.x = 0.0f;
        fill->transform.anchorMax.x = t;
    }
    if (GameObject* handle = handleRect.Get()) {
        handle->transform.anchorMin.x = t;
        handle->transform.anchorMax.x = t;
    }
}

} // namespace engine
