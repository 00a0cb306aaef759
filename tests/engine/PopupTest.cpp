// Popups and the keyboard: Return and Escape press the top popup's buttons; the fades; the mouse's hover.
#include "engine/Popup.h"

#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/InputField.h"
#include "engine/Selectable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::Button;
using engine::Engine;
using engine::GameObject;
using engine::Input;
using engine::Popup;
using platform::InputEvent;

namespace {

class PopupTest : public ::testing::Test {
protected:
    PopupTest() : engine(Config()) {}
    static engine::EngineConfig Config() {
        engine::EngineConfig config;
        config.fixedStep = 1.0 / 60.0;
        return config;
    }

    // A full-screen popup root that takes the pointer, as the game's popups are built.
    Popup* MakePopup(const std::string& name) {
        GameObject* root = GameObject::Create(name);
        root->transform.Stretch();
        root->AddComponent<engine::Image>()->raycastTarget = true;
        return root->AddComponent<Popup>();
    }
    Button* AddButton(GameObject* parent, const std::string& name, engine::Vec2 position = {270, 480}) {
        GameObject* object = parent->AddChild(name);
        object->transform.Place({0, 0}, position, {200, 60});
        object->AddComponent<engine::Image>();
        auto* button = object->AddComponent<Button>();
        button->onClick.AddListener([this, name] { pressed.push_back(name); });
        return button;
    }
    void Key(int key) {
        InputEvent event;
        event.kind = InputEvent::Kind::KeyDown;
        event.key = key;
        Input::Inject(event);
        engine.RunFrame();
    }
    void Mouse(InputEvent::Kind kind, engine::Vec2 position, bool touch = false) {
        InputEvent event;
        event.kind = kind;
        event.position = position;
        event.touch = touch;
        event.pointer = touch ? 3 : 0;
        Input::Inject(event);
        engine.RunFrame();
    }

    Engine engine;
    std::vector<std::string> pressed;
};

TEST_F(PopupTest, ReturnAndEscapePressTheTopPopupsButtons) {
    struct Case {
        const char* what;
        int buttons;     // OK, then Cancel
        bool named;      // confirm = OK, cancel = Cancel
        bool formOnly;   // one button that sends a form: Escape must not press it
        bool disabledOk; // OK not interactable
        const char* onReturn;
        const char* onEscape;
    };
    const Case cases[] = {
        {"a notice with one button closes on either key", 1, false, false, false, "OK", "OK"},
        {"a form's only button is Return's, not Escape's", 1, false, true, false, "OK", ""},
        {"two buttons and none named: the keys press nothing", 2, false, false, false, "", ""},
        {"two named buttons", 2, true, false, false, "OK", "Cancel"},
        {"a disabled confirm button is not pressed", 2, true, false, true, "", "Cancel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Popup* popup = MakePopup("Popup");
        Button* ok = AddButton(popup->gameObject(), "OK");
        Button* cancel = c.buttons > 1 ? AddButton(popup->gameObject(), "Cancel", {270, 600}) : nullptr;
        if (c.named) {
            popup->confirmButton = ok;
            popup->cancelButton = cancel;
        }
        popup->cancelWithOnlyButton = !c.formOnly;
        ok->interactable = !c.disabledOk;
        pressed.clear();
        Key(platform::KeyEnter);
        Key(platform::KeyEscape);
        Key(platform::KeyBackspace); // other keys mean nothing to a popup
        std::vector<std::string> expected;
        for (const char* name : {c.onReturn, c.onEscape}) {
            if (*name != '\0') {
                expected.emplace_back(name);
            }
        }
        EXPECT_EQ(pressed, expected);
        engine::Destroy(popup->gameObject());
        engine.RunFrame();
    }
}

TEST_F(PopupTest, KeysGoToThePopupOnTopAndAFocusedFieldKeepsThem) {
    Popup* below = MakePopup("Below");
    AddButton(below->gameObject(), "BelowOK");
    Popup* above = MakePopup("Above");
    AddButton(above->gameObject(), "AboveOK", {270, 200});
    GameObject* field = above->gameObject()->AddChild("Field");
    field->transform.Place({0, 0}, {270, 700}, {300, 60});
    auto* input = field->AddComponent<engine::InputField>();
    std::vector<std::string> submitted;
    input->onSubmit.AddListener([&](const std::string& text) { submitted.push_back(text); });
    engine.RunFrame();

    Key(platform::KeyEnter);
    EXPECT_EQ(pressed, (std::vector<std::string>{"AboveOK"}));

    // Typing in the field: Return submits the field and presses no button.
    Mouse(InputEvent::Kind::PointerDown, {270, 700});
    Mouse(InputEvent::Kind::PointerUp, {270, 700});
    ASSERT_EQ(engine.focused(), input);
    Key(platform::KeyEnter);
    EXPECT_EQ(submitted.size(), 1u);
    EXPECT_EQ(pressed.size(), 1u);

    // The top one closed: the one below answers; both closed (or switched off): nobody.
    above->gameObject()->SetActive(false);
    Key(platform::KeyEscape);
    EXPECT_EQ(pressed, (std::vector<std::string>{"AboveOK", "BelowOK"}));
    below->SetEnabled(false);
    Key(platform::KeyEscape);
    EXPECT_EQ(pressed.size(), 2u);
}

TEST_F(PopupTest, FadesInWhenOpenedAndOutBeforeCloseDeactivatesIt) {
    Popup* popup = MakePopup("Popup");
    popup->openSeconds = 0.2f;
    popup->closeSeconds = 0.1f;
    engine.RunFrame();
    EXPECT_LT(popup->fade(), 0.2f);
    engine.RunFrames(6);
    EXPECT_GT(popup->fade(), 0.2f);
    EXPECT_LT(popup->fade(), 1.0f);
    engine.RunFrames(8);
    EXPECT_FLOAT_EQ(popup->fade(), 1.0f);

    popup->Close();
    engine.RunFrames(3);
    EXPECT_TRUE(popup->gameObject()->activeSelf()) << "still fading out";
    EXPECT_LT(popup->fade(), 1.0f);
    engine.RunFrames(5);
    EXPECT_FALSE(popup->gameObject()->activeSelf());

    popup->gameObject()->SetActive(true); // opened again: the fade starts over
    engine.RunFrame();
    EXPECT_LT(popup->fade(), 0.2f);
    popup->openSeconds = 0.0f;
    popup->gameObject()->SetActive(false);
    popup->gameObject()->SetActive(true);
    EXPECT_FLOAT_EQ(popup->fade(), 1.0f);
}

TEST_F(PopupTest, TheMouseHoversTheTopTargetAndAFingerNever) {
    GameObject* screen = GameObject::Create("Screen");
    screen->transform.Stretch();
    Button* button = AddButton(screen, "Button");
    auto* image = button->gameObject()->GetComponent<engine::Image>();
    button->colors.highlighted = {240, 240, 240, 255};
    auto tint = [&] {
        engine.RunFrame();
        engine::RenderContext context;
        button->Enter(context); // as the render pass would (this engine has no backend to render with)
        return image->stateTint.r;
    };
    EXPECT_EQ(tint(), 255);

    Mouse(InputEvent::Kind::PointerMove, {270, 480});
    EXPECT_TRUE(button->isHovered());
    EXPECT_EQ(tint(), 240);
    Mouse(InputEvent::Kind::PointerDown, {270, 480});
    EXPECT_EQ(tint(), 200) << "pressed wins over hovered";
    Mouse(InputEvent::Kind::PointerUp, {270, 480});
    EXPECT_EQ(tint(), 240);
    Mouse(InputEvent::Kind::PointerMove, {20, 20});
    EXPECT_FALSE(button->isHovered());
    EXPECT_EQ(tint(), 255);

    // The mouse rests on the button while a popup opens over it, then closes.
    Mouse(InputEvent::Kind::PointerMove, {270, 480});
    Popup* popup = MakePopup("Popup");
    engine.RunFrame();
    EXPECT_FALSE(button->isHovered()) << "covered by the popup";
    popup->gameObject()->SetActive(false);
    engine.RunFrame();
    EXPECT_TRUE(button->isHovered());
    button->gameObject()->SetActive(false); // switched off under the mouse, then back
    engine.RunFrame();
    EXPECT_FALSE(button->isHovered());
    button->gameObject()->SetActive(true);
    engine.RunFrame();
    EXPECT_TRUE(button->isHovered());

    // A finger presses and lifts without hovering anything. (The mouse is moved away first.)
    Mouse(InputEvent::Kind::PointerMove, {20, 20});
    Mouse(InputEvent::Kind::PointerDown, {270, 480}, true);
    Mouse(InputEvent::Kind::PointerUp, {270, 480}, true);
    EXPECT_FALSE(button->isHovered());
    EXPECT_EQ(pressed, (std::vector<std::string>{"Button", "Button"}));
    // So does an injected tap (autoplay's): the button acts and no hover tints it afterwards.
    engine::Input::InjectTap({270, 480});
    EXPECT_EQ(tint(), 255);
    EXPECT_FALSE(button->isHovered());
    EXPECT_EQ(pressed, (std::vector<std::string>{"Button", "Button", "Button"}));
}

} // namespace
