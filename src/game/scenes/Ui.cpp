// Ui: the shared widget builders of the scenes.
#include "game/scenes/Ui.h"

#include "engine/Button.h"
#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/Label.h"
#include "engine/Popup.h"
#include "engine/Resources.h"

namespace Korvadel::Ui {

engine::GameObject* Box(engine::GameObject* parent, const std::string& name, engine::Vec2 position,
                        engine::Vec2 size) {
    engine::GameObject* object = engine::GameObject::Create(name, parent);
    object->transform.Place({0.0f, 0.0f}, position, size);
    object->transform.pivot = {0.5f, 0.5f};
    return object;
}

engine::GameObject* Fill(engine::GameObject* parent, const std::string& name) {
    engine::GameObject* object = engine::GameObject::Create(name, parent);
    object->transform.Stretch();
    return object;
}

void MakePopupRoot(engine::GameObject& root, engine::Color backdrop) {
    root.transform.Stretch();
    // What a fade of the popup (its "Exit") reaches: the whole popup, not only its backdrop.
    root.AddComponent<engine::CanvasGroup>();
    // An Image is a raycast target: the press stops here, above whatever lies behind.
    root.AddComponent<engine::Image>(backdrop)->raycastTarget = true;
    // Return and Escape press its buttons (its builder names them when it has several); it fades in.
    root.AddComponent<engine::Popup>();
}

engine::Popup* PopupKeys(engine::GameObject& root, engine::Button* confirm, engine::Button* cancel) {
    auto* popup = root.GetComponent<engine::Popup>();
    if (popup != nullptr) {
        popup->confirmButton = confirm;
        popup->cancelButton = cancel;
        popup->cancelWithOnlyButton = cancel != nullptr;
    }
    return popup;
}

engine::GameObject* PopupRoot(engine::GameObject* parent, const std::string& name, engine::Color backdrop) {
    engine::GameObject* root = engine::GameObject::Create(name, parent);
    MakePopupRoot(*root, backdrop);
    return root;
}

engine::Image* Panel(engine::GameObject* parent, const std::string& name, engine::Vec2 position,
                     engine::Vec2 size, engine::Color colour) {
    return Box(parent, name, position, size)->AddComponent<engine::Image>(colour);
}

engine::Image* Picture(engine::GameObject* parent, const std::string& name, const std::string& resource,
                       engine::Vec2 position, engine::Vec2 size) {
    auto* image = Box(parent, name, position, size)
                      ->AddComponent<engine::Image>(engine::Resources::LoadSprite(resource));
    image->raycastTarget = false;
    return image;
}

engine::Label* Text(engine::GameObject* parent, const std::string& name, const std::string& text,
                    engine::Vec2 position, engine::Vec2 size, float fontSize, bool bold) {
    auto* label = Box(parent, name, position, size)->AddComponent<engine::Label>(text);
    label->fontSize = fontSize;
    label->bold = bold;
    label->color = TextColour;
    return label;
}

engine::Label* Caption(engine::GameObject* parent, const std::string& name, const std::string& text,
                       engine::Vec2 position, engine::Vec2 size) {
    engine::Label* label = Text(parent, name, text, position, size, 15.0f, true);
    label->color = MutedTextColour;
    return label;
}

engine::Button* MakeButton(engine::GameObject* parent, const std::string& name, const std::string& caption,
                           engine::Vec2 position, engine::Vec2 size, std::function<void()> onClick,
                           float fontSize, const std::string& art) {
    engine::GameObject* object = Box(parent, name, position, size);
    // The art is drawn a little lighter than at rest, where the tint brings it down, so that hovering can
    // lighten it; pressing darkens it, and a disabled one is greyed and faded.
    object->AddComponent<engine::Image>(engine::Resources::LoadSprite("UI/button_" + art + "_normal"));
    auto* button = object->AddComponent<engine::Button>();
    button->colors = ButtonStates;
    if (onClick) { // without one, the component that owns the button binds it
        button->onClick.AddListener(std::move(onClick));
    }
    engine::GameObject* captionBox = Fill(object, "Caption");
    captionBox->transform.sizeDelta = {-20.0f, -16.0f}; // inside the art's rim
    captionBox->transform.anchoredPosition = {0.0f, -3.0f};
    auto* label = captionBox->AddComponent<engine::Label>(caption);
    label->fontSize = fontSize;
    label->bold = true;
    label->color = TextColour;
    label->shrinkToFit = true;
    return button;
}

engine::GameObject* CardPanel(engine::GameObject* parent, const std::string& name, engine::Vec2 position,
                              engine::Vec2 size, const std::string& title) {
    engine::GameObject* panel = Picture(parent, name, "UI/panel_medium", position, size)->gameObject();
    panel->GetComponent<engine::Image>()->raycastTarget = true; // a card takes the presses that reach it
    if (!title.empty()) {
        PanelHeader(panel, title, size.x);
    }
    return panel;
}

engine::Label* InkText(engine::GameObject* parent, const std::string& name, const std::string& text,
                       engine::Vec2 position, engine::Vec2 size, float fontSize, bool bold) {
    engine::Label* label = Text(parent, name, text, position, size, fontSize, bold);
    label->color = InkColour;
    return label;
}

engine::InputField* TextInput(engine::GameObject* parent, const std::string& name, engine::Vec2 position,
                              engine::Vec2 size) {
    engine::GameObject* object = Box(parent, name, position, size);
    object->AddComponent<engine::Image>(engine::Color{245, 245, 245, 255});
    auto* field = object->AddComponent<engine::InputField>();
    field->fontSize = 28.0f;
    return field;
}

// A button drawn with the game's button art ("green", "red", ...), its caption in white.
engine::Button* ArtButton(engine::GameObject* parent, const std::string& name, const std::string& colour,
                          const std::string& caption, engine::Vec2 position, engine::Vec2 size) {
    engine::Image* image = Picture(parent, name, "UI/button_" + colour + "_normal", position, size);
    auto* button = image->gameObject()->AddComponent<engine::Button>();
    button->targetGraphic = image;
    engine::Label* label = Text(image->gameObject(), "Caption", caption, {size.x / 2, size.y / 2 - 4},
                                {size.x - 24, size.y - 20}, 30, true);
    label->shrinkToFit = true;
    return button;
}

// A panel title on the orange header art.
void PanelHeader(engine::GameObject* panel, const std::string& text, float width) {
    engine::Image* header = Picture(panel, "Header", "UI/panel_header", {width / 2, 40}, {width, 96});
    engine::Label* title =
        Text(header->gameObject(), "Title", text, {width / 2, 44}, {width - 60, 56}, 34, true);
    title->shrinkToFit = true;
}

} // namespace Korvadel::Ui
