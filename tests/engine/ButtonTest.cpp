// Button: which button a press and release reaches (interactable, top-most, blocking images, canvas
// groups) and the state tint of its graphic.
#include "engine/Button.h"

#include "RecordingBackend.h"
#include "engine/CanvasGroup.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Input.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using engine::Button;
using engine::CanvasGroup;
using engine::Engine;
using engine::GameObject;
using engine::Image;
using engine::Input;

namespace {

// Buttons "A" and "B" (in that order, so B is drawn on top) overlap at (150, 130), where the press is.
struct Scene {
    GameObject* root = nullptr;
    Button* a = nullptr;
    Button* b = nullptr;
    // Names of the clicked buttons in click order; an empty list means that no onClick ran.
    std::vector<std::string> clicks;

    // Builds a button that can be hit: the Image is its raycast target and the listener records
    // its name. The listener keeps a pointer to this Scene, so the Scene must not be copied or
    // moved once a button has been added.
    Button* AddButton(GameObject* parent, const std::string& name, engine::Vec2 position) {
        GameObject* object = parent->AddChild(name);
        object->transform.Place({0, 0}, position, {100, 60});
        object->AddComponent<Image>();
        auto* button = object->AddComponent<Button>();
        // The name is captured by value, since the parameter may refer to a temporary string that
        // is gone when the click comes.
        button->onClick.AddListener([this, name] { clicks.push_back(name); });
        return button;
    }
};

// One row of the table: a change to the two-button scene and the clicks that must result. The last
// two members have defaults, so a row names them only when the release differs from a plain one.
struct ClickCase {
    const char* what;
    std::function<void(Scene&)> arrange; // before the press
    std::vector<std::string> expected;
    // Defaults to the point of the press, which makes press and release a complete click.
    engine::Vec2 release{150, 130};
    // Empty by default and tested before it is called. It runs once the press has been handled,
    // while the button is held.
    std::function<void(Scene&)> betweenPressAndRelease = {};
};

// GoogleTest finds this overload by argument-dependent lookup and prints the description instead
// of the raw bytes of the struct.
void PrintTo(const ClickCase& c, std::ostream* os) {
    *os << c.what;
}

class ButtonClicks : public ::testing::TestWithParam<ClickCase> {};

// Builds the same scene for every row, then arranges, presses and releases with a frame after each
// step. Press and release are thus handled in different frames, which leaves a gap where the row
// can change the scene.
TEST_P(ButtonClicks, ReachTheRightButton) {
    const ClickCase& c = GetParam();
    engine::EngineConfig config;
    config.fixedStep = 1.0 / 60.0;
    Engine engine(config);
    Scene scene;
    scene.root = GameObject::Create("Canvas");
    scene.root->transform.Stretch();
    scene.a = scene.AddButton(scene.root, "A", {100, 100});
    scene.b = scene.AddButton(scene.root, "B", {120, 110});
    c.arrange(scene);
    engine.RunFrame();

    // Only the press is injected here; the release follows below as an event of its own, so that
    // it can have another position.
    Input::InjectClick({150, 130}, false);
    engine.RunFrame();
    if (c.betweenPressAndRelease) {
        c.betweenPressAndRelease(scene);
    }
    platform::InputEvent up;
    up.kind = platform::InputEvent::Kind::PointerUp;
    up.position = c.release;
    Input::Inject(up);
    engine.RunFrame();
    // Compares the whole list, so a second click or a click on the wrong button fails as well.
    EXPECT_EQ(scene.clicks, c.expected) << c.what;
}

// Rows are filled in member order: description, arrangement, expected clicks, then the optional
// release point and the step while held. The tests are named by index because GoogleTest allows no
// spaces or punctuation in a parameter name, and the descriptions have both.
INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonClicks,
    ::testing::Values(ClickCase{"the top-most button takes the click", [](Scene&) {}, {"B"}},
                      ClickCase{"a non-interactable top button takes the click and does nothing",
                                [](Scene& s) { s.b->interactable = false; },
                                {}},
                      ClickCase{"an inactive button is not hit",
                                [](Scene& s) { s.b->gameObject()->SetActive(false); },
                                {"A"}},
                      ClickCase{"a disabled button component reacts to nothing, its image still blocks",
                                [](Scene& s) { s.b->SetEnabled(false); },
                                {}},
                      ClickCase{"an image on top blocks the click",
                                [](Scene& s) {
                                    // Added to the root after A and B, so it is drawn above both,
                                    // and stretched so that it lies over the press point.
                                    GameObject* cover = s.root->AddChild("Cover");
                                    cover->transform.Stretch();
                                    cover->AddComponent<Image>();
                                },
                                {}},
                      ClickCase{"an image that is no raycast target lets the click through",
                                [](Scene& s) {
                                    GameObject* cover = s.root->AddChild("Cover");
                                    cover->transform.Stretch();
                                    // Same cover as in the row before, but without raycasts, so
                                    // the result goes back to the top-most button, B.
                                    cover->AddComponent<Image>()->raycastTarget = false;
                                },
                                {"B"}},
                      ClickCase{"a press on the button's icon, a child image, clicks the button",
                                [](Scene& s) {
                                    // The icon has an Image but no Button. The hit lands on the
                                    // icon and has to be passed up to its parent, B.
                                    GameObject* icon = s.b->gameObject()->AddChild("Icon");
                                    icon->transform.Stretch();
                                    icon->AddComponent<Image>();
                                },
                                {"B"}},
                      ClickCase{"a non-interactable canvas group silences its buttons",
                                [](Scene& s) {
                                    // With B inactive the click would go to A, as an earlier row
                                    // shows. The empty result can therefore only come from the
                                    // group that A is moved into.
                                    s.b->gameObject()->SetActive(false);
                                    GameObject* panel = s.root->AddChild("Panel");
                                    panel->transform.Stretch();
                                    panel->AddComponent<CanvasGroup>()->interactable = false;
                                    s.a->gameObject()->SetParent(panel);
                                },
                                {}},
                      ClickCase{"a group that blocks no raycasts lets the click reach the button under it",
                                [](Scene& s) {
                                    // The panel comes after A in the root and covers it, with an
                                    // Image of its own and B as a child. Both would catch the
                                    // press; since the group blocks no raycasts, neither does and
                                    // A gets it.
                                    GameObject* panel = s.root->AddChild("Panel");
                                    panel->transform.Stretch();
                                    panel->AddComponent<CanvasGroup>()->blocksRaycasts = false;
                                    panel->AddComponent<Image>();
                                    s.b->gameObject()->SetParent(panel);
                                },
                                {"A"}},
                      ClickCase{"a release away from the button is no click", [](Scene&) {}, {}, {400, 400}},
                      ClickCase{"a button made non-interactable while held does not click",
                                [](Scene&) {},
                                {},
                                {150, 130},
                                [](Scene& s) { s.b->interactable = false; }}),
    [](const ::testing::TestParamInfo<ClickCase>& info) { return "Case" + std::to_string(info.index); });

// Follows one button from normal to pressed to disabled and reads the colour that reaches the
// backend. The tint multiplies the image's colour per channel, with 255 as one: pressed gives 200
// x 128 / 255 = 100, 100 becomes 50 and 50 becomes 25.
TEST(Button, TintsItsGraphicForNormalPressedAndDisabled) {
    RecordingBackend backend;
    engine::EngineConfig config;
    config.backend = &backend;
    config.fixedStep = 1.0 / 60.0;
    Engine engine(config);
    GameObject* object = GameObject::Create("Button");
    object->transform.Place({0, 0}, {100, 100}, {100, 60});
    auto* image = object->AddComponent<Image>(platform::Color{200, 100, 50, 255});
    auto* button = object->AddComponent<Button>();
    button->colors.pressed = {128, 128, 128, 255};
    // Full colour with half alpha, so only the alpha of the drawn rectangle may change: 255 x 128
    // / 255 = 128.
    button->colors.disabled = {255, 255, 255, 128};

    // Runs a frame on every call, so each check below also advances the engine and handles the
    // input injected before it. With nothing drawn it returns a default colour, which lets the
    // comparison fail instead of reading an empty list.
    auto drawnColor = [&] {
        engine.RunFrame();
        const auto rects = backend.DrawsOf("rect");
        return rects.empty() ? platform::Color{} : rects.front().color;
    };
    auto same = [](platform::Color a, platform::Color b) {
        return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
    };
    // The normal tint is left at its default, which must not alter the image's colour.
    EXPECT_TRUE(same(drawnColor(), {200, 100, 50, 255}));
    Input::InjectClick({100, 100}, false);
    EXPECT_TRUE(same(drawnColor(), {100, 50, 25, 255}));
    // The pointer is still down, as no release was injected: disabled has to win over pressed.
    button->interactable = false;
    EXPECT_TRUE(same(drawnColor(), {200, 100, 50, 128}));
    // The tint is kept beside the image's own colour, so changing state does not wear the original
    // away.
    EXPECT_EQ(image->stateTint.a, 128);
}

} // namespace
