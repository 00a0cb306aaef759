// Slider: clamping and rounding, change events only on change, and setting the value by pressing and
// dragging along it.
#include "engine/Slider.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Input.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using engine::Engine;
using engine::GameObject;
using engine::Slider;

namespace {

// Drives one Slider both through its setters and through injected pointer events, with each frame
// lasting 1/60 s. The fixture's listener appends each reported value to a list, and the tests
// compare that list with the slider's value, because a change must be reported and a call that
// changes nothing must stay silent. The list grows across calls, so it is cleared before each part
// that is measured. The engine is a member of the fixture and so exists before SetUp creates the
// object.
engine::EngineConfig FixedStep() {
    engine::EngineConfig config;
    config.fixedStep = 1.0 / 60.0;
    return config;
}

struct SliderFixture : ::testing::Test {
    Engine engine{FixedStep()};
    GameObject* object = nullptr;
    Slider* slider = nullptr;
    std::vector<float> changes;

    void SetUp() override {
        object = GameObject::Create("Slider");
        object->transform.Place({0, 0}, {100, 100}, {200, 40}); // x from 100 to 300
        slider = object->AddComponent<Slider>();
        slider->onValueChanged.AddListener([this](float v) { changes.push_back(v); });
    }

    // Runs a frame after each single event, so a press, a move and a release are handled one by
    // one and the caller can check the value straight away.
    void Pointer(platform::InputEvent::Kind kind, float x) {
        platform::InputEvent event;
        event.kind = kind;
        // The slider spans y 100 to 140, so 120 stays on its middle line and only x varies.
        event.position = {x, 120};
        engine::Input::Inject(event);
        engine.RunFrame();
    }
};

TEST_F(SliderFixture, SettersClampRoundAndRaiseOnlyOnChange) {
    struct Step {
        std::function<void(Slider&)> act;
        float value;
        std::vector<float> raised; // by this step
    };
    // The steps share one slider and each starts from what the one before left, so their order
    // matters. For example, the normalized 0.5 gives 300 + 0.5 * (1000 - 300) = 650 only because
    // earlier steps set the bounds to 300 and 1000.
    const std::vector<Step> steps{
        {[](Slider& s) { s.SetMaxValue(1000); }, 0, {}},           // bounds alone move nothing
        {[](Slider& s) { s.SetMinValue(300); }, 300, {300}},       // the value follows the new minimum
        {[](Slider& s) { s.SetValue(301.4f); }, 301.4f, {301.4f}}, //
        {[](Slider& s) { s.SetValue(301.4f); }, 301.4f, {}},       // the same value again
        {[](Slider& s) { s.SetWholeNumbers(true); }, 301, {301}},  // rounds what it holds
        {[](Slider& s) { s.SetValue(5000); }, 1000, {1000}},       // clamped to the maximum
        {[](Slider& s) { s.SetValue(7000); }, 1000, {}},           // clamped to the same value
        {[](Slider& s) { s.SetValueWithoutNotify(400); }, 400, {}},
        {[](Slider& s) { s.SetNormalizedValue(0.5f); }, 650, {650}},
        {[](Slider& s) { s.SetMaxValue(500); }, 500, {500}},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        changes.clear();
        steps[i].act(*slider);
        EXPECT_FLOAT_EQ(slider->value(), steps[i].value) << "step " << i;
        EXPECT_EQ(changes, steps[i].raised) << "step " << i;
    }
}

TEST_F(SliderFixture, PressAndDragFollowThePointerAndMoveFillAndHandle) {
    GameObject* fill = object->AddChild("Fill");
    GameObject* handle = object->AddChild("Handle");
    slider->fillRect = fill;
    slider->handleRect = handle;
    slider->SetMaxValue(10);
    slider->SetWholeNumbers(true);

    Pointer(platform::InputEvent::Kind::PointerDown, 150); // a quarter along: 2.5 rounds to 3 (away from 0)
    EXPECT_FLOAT_EQ(slider->value(), 3);
    // (250 - 100) / 200 = 0.75 along, which is 7.5 of 10 and rounds to 8.
    Pointer(platform::InputEvent::Kind::PointerMove, 250);
    EXPECT_FLOAT_EQ(slider->value(), 8);
    Pointer(platform::InputEvent::Kind::PointerMove, 900); // past the end: the maximum
    EXPECT_FLOAT_EQ(slider->value(), 10);
    Pointer(platform::InputEvent::Kind::PointerUp, 900);
    EXPECT_EQ(changes, (std::vector<float>{3, 8, 10}));
    // The value 10 of 10 is 1.0 as a fraction; the fill ends there and the handle starts there.
    EXPECT_FLOAT_EQ(fill->transform.anchorMax.x, 1.0f);
    EXPECT_FLOAT_EQ(handle->transform.anchorMin.x, 1.0f);

    // If the slider still reacted, x 100 would give 0 and x 200 would give 5, so an unchanged 10
    // shows that the press and the drag were both ignored.
    slider->interactable = false;
    changes.clear();
    Pointer(platform::InputEvent::Kind::PointerDown, 100);
    Pointer(platform::InputEvent::Kind::PointerMove, 200);
    Pointer(platform::InputEvent::Kind::PointerUp, 200);
    EXPECT_TRUE(changes.empty());
    EXPECT_FLOAT_EQ(slider->value(), 10);
}

TEST_F(SliderFixture, PressOnTheHandleImageDragsTheSlider) {
    GameObject* handle = object->AddChild("Handle");
    handle->transform.sizeDelta = {20, 40};
    handle->AddComponent<engine::Image>();
    slider->handleRect = handle;
    slider->SetValue(0.5f); // the handle sits at x 200
    // SetValue has just reported 0.5; without this the list would not hold the drag's changes
    // alone.
    changes.clear();
    // x 205 falls on the handle's own image, 20 wide, so the press lands on a child and must still
    // reach the slider.
    Pointer(platform::InputEvent::Kind::PointerDown, 205);
    Pointer(platform::InputEvent::Kind::PointerMove, 300);
    Pointer(platform::InputEvent::Kind::PointerUp, 300);
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
    // Only the last report is checked, since the press may report a value of its own before the
    // move.
    EXPECT_EQ(changes.back(), 1.0f);
}

} // namespace
