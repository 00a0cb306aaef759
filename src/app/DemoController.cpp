// DemoController: wires the demo's widgets to its labels and runs its small animations.
#include "app/DemoController.h"

#include "engine/GameObject.h"
#include "engine/Tween.h"

#include <cmath>
#include <fmt/format.h>

namespace app {

namespace {
// Connects the button, slider and toggle to the labels that show their state, and animates the
// greeting. OnEnable registers the listeners and OnDisable removes them by the stored handles,
// while Start writes the first texts. From then on each widget event updates its own label, and
// the greeting runs on by itself, each finished half starting the opposite one.
constexpr float FloatDistance = 10.0f; // logical units the greeting rises
constexpr float FloatSeconds = 1.4f;   // per half of the loop
} // namespace

void DemoController::OnEnable() {
    if (auto* button = clickButton.Get()) {
        _clickListener = button->onClick.AddListener([this] { OnClicked(); });
    }
    if (auto* slider = volumeSlider.Get()) {
        _volumeListener = slider->onValueChanged.AddListener([this](float value) { ShowVolume(value); });
    }
    if (auto* toggle = musicToggle.Get()) {
        _musicListener = toggle->onValueChanged.AddListener([this](bool on) { ShowMusic(on); });
    }
}

void DemoController::OnDisable() {
    if (auto* button = clickButton.Get()) {
        button->onClick.RemoveListener(_clickListener);
    }
    if (auto* slider = volumeSlider.Get()) {
        slider->onValueChanged.RemoveListener(_volumeListener);
    }
    if (auto* toggle = musicToggle.Get()) {
        toggle->onValueChanged.RemoveListener(_musicListener);
    }
}

void DemoController::Start() {
    if (auto* count = clickCount.Get()) {
        count->text = fmt::format("Clicks: {0}", _clicks);
    }
    // Listeners hear of changes only, so the value the slider already has must be shown by hand;
    // the toggle below needs the same.
    if (auto* slider = volumeSlider.Get()) {
        ShowVolume(slider->value());
    }
    if (auto* toggle = musicToggle.Get()) {
        ShowMusic(toggle->isOn());
    }
    FloatGreeting(true);
}

void DemoController::OnClicked() {
    // The click counts even when there is no label to show it.
    ++_clicks;
    auto* count = clickCount.Get();
    if (count == nullptr) {
        return;
    }
    count->text = fmt::format("Clicks: {0}", _clicks);
    // Ends a pop still running from a quick earlier click, so that two sequences do not drive the
    // same scale.
    _pop.Kill();
    _pop = engine::Sequence::Create()
               .Append(engine::Tween::Scale(count->gameObject(), 1.3f, 0.08f).SetEase(engine::Ease::OutQuad))
               .Append(engine::Tween::Scale(count->gameObject(), 1.0f, 0.25f).SetEase(engine::Ease::OutBack));
}

void DemoController::ShowVolume(float value) {
    if (auto* label = volumeLabel.Get()) {
        // Rounds to the nearest whole number: 49.6 shows as 50, where a bare cast would give 49.
        label->text = fmt::format("Volume: {0}", static_cast<int>(std::lround(value)));
    }
}

void DemoController::ShowMusic(bool on) {
    if (auto* label = musicLabel.Get()) {
        label->text = on ? "Music: on" : "Music: off";
    }
}

void DemoController::FloatGreeting(bool up) {
    auto* label = greeting.Get();
    if (label == nullptr) {
        return;
    }
    engine::GameObject* object = label->gameObject();
    engine::Vec2 position = object->transform.anchoredPosition;
    // y grows downwards, so rising subtracts: a greeting at y 64 moves to 54, and the next half
    // brings it back to 64.
    position.y += up ? -FloatDistance : FloatDistance;
    // Join runs the fade alongside the move. The completion callback uses `this`, which is why the
    // sequence is linked to the controller's own object.
    engine::Sequence::Create()
        .Append(engine::Tween::MoveAnchored(object, position, FloatSeconds).SetEase(engine::Ease::InOutSine))
        .Join(engine::Tween::Fade(label, up ? 1.0f : 0.55f, FloatSeconds).SetEase(engine::Ease::InOutSine))
        .SetLink(gameObject())
        .OnComplete([this, up] { FloatGreeting(!up); });
}

} // namespace app
