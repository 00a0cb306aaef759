// The window backend's mouse and fingers reach the engine's widgets along one pointer path: SDL events in
// a letterboxed window (SDL's dummy video driver) click, hover and miss the same buttons.
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "platform/SdlBackend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class WindowInputTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
};

void PushMouse(Uint32 type, int x, int y) {
    SDL_Event event{};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
        event.motion.x = x;
        event.motion.y = y;
    } else {
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = x;
        event.button.y = y;
    }
    SDL_PushEvent(&event);
}

void PushFinger(Uint32 type, float x, float y) {
    SDL_Event event{};
    event.type = type;
    event.tfinger.touchId = 1;
    event.tfinger.fingerId = 5;
    event.tfinger.x = x;
    event.tfinger.y = y;
    SDL_PushEvent(&event);
}

TEST_F(WindowInputTest, MouseAndFingerClickTheSameButtonThroughTheLetterbox) {
    platform::SdlBackend backend("test");
    backend.ResizeWindow(1080, 960); // the layout at scale 1 between bars of 270
    engine::EngineConfig config;
    config.backend = &backend;
    engine::Engine engine(config);
    engine.RunFrame(); // the resize's own window events

    engine::GameObject* object = engine::GameObject::Create("Button");
    object->transform.Place({0, 0}, {100, 100}, {100, 60}); // logical 50..150 x 70..130
    object->AddComponent<engine::Image>();
    auto* button = object->AddComponent<engine::Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    engine.RunFrame();

    // The mouse: over the button it hovers, a press and release clicks.
    PushMouse(SDL_MOUSEMOTION, 270 + 100, 100);
    engine.RunFrame();
    EXPECT_TRUE(button->isHovered());
    PushMouse(SDL_MOUSEBUTTONDOWN, 270 + 100, 100);
    PushMouse(SDL_MOUSEBUTTONUP, 270 + 100, 100);
    engine.RunFrame();
    EXPECT_EQ(clicks, 1);
    // The same spot of the window without the bars' offset lies on the left bar: nothing.
    PushMouse(SDL_MOUSEMOTION, 100, 100);
    PushMouse(SDL_MOUSEBUTTONDOWN, 100, 100);
    PushMouse(SDL_MOUSEBUTTONUP, 100, 100);
    engine.RunFrame();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->isHovered());

    // A finger (positions 0..1 across the window) taps the same button, within one frame and across two,
    // and counts as a touch; SDL's mouse copy of it is not a second click. It never hovers.
    const float fx = (270.0f + 100.0f) / 1080.0f, fy = 100.0f / 960.0f;
    PushFinger(SDL_FINGERDOWN, fx, fy);
    SDL_Event copy{};
    copy.type = SDL_MOUSEBUTTONDOWN;
    copy.button.which = SDL_TOUCH_MOUSEID;
    copy.button.button = SDL_BUTTON_LEFT;
    copy.button.x = 370;
    copy.button.y = 100;
    SDL_PushEvent(&copy);
    engine.RunFrame();
    EXPECT_EQ(engine::Input::touchCount(), 1);
    EXPECT_TRUE(button->isPressed());
    EXPECT_FALSE(button->isHovered());
    PushFinger(SDL_FINGERUP, fx, fy);
    copy.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&copy);
    engine.RunFrame();
    EXPECT_EQ(clicks, 2);
    PushFinger(SDL_FINGERDOWN, fx, fy);
    PushFinger(SDL_FINGERUP, fx, fy);
    engine.RunFrame();
    EXPECT_EQ(clicks, 3);
    // A finger that slides off the button before lifting does not click.
    PushFinger(SDL_FINGERDOWN, fx, fy);
    PushFinger(SDL_FINGERMOTION, 0.9f, 0.9f);
    PushFinger(SDL_FINGERUP, 0.9f, 0.9f);
    engine.RunFrame();
    EXPECT_EQ(clicks, 3);
    EXPECT_FALSE(button->isHovered());
}

} // namespace
