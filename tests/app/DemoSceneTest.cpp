// The whole stack at once: pointer events queued on the headless backend reach the demo's widgets
// through the engine, and the demo's labels follow.
#include "app/DemoScene.h"
#include "app/DemoController.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "platform/HeadlessBackend.h"

#include "PngImage.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using platform::InputEvent;

// Builds the demo scene on a headless engine and acts as its user: each pointer event is queued
// and followed by one frame, after which the controller's labels and counters are read. Every test
// gets its own backend, engine and temporary settings folder. Config hands the engine the
// backend's address and the folder, so both members must stay declared above engine; declaration
// order, not the initializer list, decides what is built first.
class DemoSceneTest : public testing::Test {
protected:
    DemoSceneTest() : dir(platformtest::MakeTempDir()), engine(Config()) {
        // The name must be registered before LoadScene asks for it, and the controller is looked
        // up only after a first frame.
        engine::SceneManager::Register(app::DemoSceneName, app::BuildDemoScene);
        engine::SceneManager::LoadScene(app::DemoSceneName);
        engine.RunFrame();
        controller = engine::FindObjectOfType<app::DemoController>();
    }
    ~DemoSceneTest() override { std::filesystem::remove_all(dir); }

    engine::EngineConfig Config() {
        engine::EngineConfig config;
        config.backend = &backend;
        config.fixedStep = backend.FixedStep();
        config.settingsDir = dir;
        return config;
    }

    // One event, one frame: a press and its release never share a frame, and the result can be
    // checked as soon as this returns.
    void Pointer(InputEvent::Kind kind, platform::Vec2 at) {
        InputEvent event;
        event.kind = kind;
        event.position = at;
        backend.QueueEvent(event);
        engine.RunFrame();
    }
    void Click(platform::Vec2 at) {
        Pointer(InputEvent::Kind::PointerDown, at);
        Pointer(InputEvent::Kind::PointerUp, at);
    }
    static platform::Vec2 Centre(const engine::Component* component) {
        platform::Rect r = component->gameObject()->WorldRect();
        return {r.x + r.w / 2, r.y + r.h / 2};
    }

    std::string dir;
    platform::HeadlessBackend backend;
    engine::Engine engine;
    app::DemoController* controller = nullptr;
};

TEST_F(DemoSceneTest, ClicksDragsAndTogglesUpdateTheLabels) {
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->clickCount->text, "Clicks: 0");
    EXPECT_EQ(controller->volumeLabel->text, "Volume: 50");
    EXPECT_EQ(controller->musicLabel->text, "Music: on");

    platform::Vec2 button = Centre(controller->clickButton.Get());
    Click(button);
    Click(button);
    EXPECT_EQ(controller->clicks(), 2);
    EXPECT_EQ(controller->clickCount->text, "Clicks: 2");

    // Press near the slider's right end, drag past its left end: whole numbers, clamped.
    platform::Rect slider = controller->volumeSlider->gameObject()->WorldRect();
    float y = slider.y + slider.h / 2;
    // The press alone sets the value: 0.9 of the width reads as 90, before any move.
    Pointer(InputEvent::Kind::PointerDown, {slider.x + slider.w * 0.9f, y});
    EXPECT_EQ(controller->volumeLabel->text, "Volume: 90");
    // The drag goes on outside the slider, 50 units past its left edge, and the value stops at 0.
    Pointer(InputEvent::Kind::PointerMove, {slider.x - 50, y});
    Pointer(InputEvent::Kind::PointerUp, {slider.x - 50, y});
    EXPECT_EQ(controller->volumeLabel->text, "Volume: 0");

    Click(Centre(controller->musicToggle.Get()));
    EXPECT_EQ(controller->musicLabel->text, "Music: off");
    EXPECT_EQ(controller->clicks(), 2); // nothing leaked into the button
}

TEST_F(DemoSceneTest, GreetingKeepsFloatingAndFading) {
    ASSERT_NE(controller, nullptr);
    engine::GameObject* greeting = controller->greeting->gameObject();
    float startY = greeting->transform.anchoredPosition.y;
    float lowest = startY, highest = startY, minAlpha = 1.0f;
    for (int frame = 0; frame < 60 * 6; ++frame) { // a little over two full loops
        engine.RunFrame();
        lowest = std::min(lowest, greeting->transform.anchoredPosition.y);
        highest = std::max(highest, greeting->transform.anchoredPosition.y);
        minAlpha = std::min(minAlpha, controller->greeting->alpha);
    }
    // The spread covers all 360 frames, so loops that each started where the last one ended would
    // push it past 10.5.
    EXPECT_NEAR(highest - lowest, 10.0f, 0.5f); // up and back, never drifting
    EXPECT_LT(minAlpha, 0.7f);
}

} // namespace
