// AutoplayDriver: pressing the widgets on screen as a player would.
#include "game/autoplay/AutoplayDriver.h"

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/InputField.h"

namespace Korvadel {

namespace {

// The first active, interactable widget of type T on an object named `name`, or nullptr.
template <class T>
T* FindWidget(std::string_view name) {
    for (T* widget : engine::FindObjectsOfType<T>()) {
        if (widget->gameObject()->name() == name && widget->isActiveAndEnabled() &&
            widget->IsInteractable()) {
            return widget;
        }
    }
    return nullptr;
}

engine::GameObject* FindActiveObject(std::string_view name) {
    engine::GameObject* found = nullptr;
    engine::detail::ForEachActiveObject([&](engine::GameObject& object) {
        if (found == nullptr && object.name() == name) {
            found = &object;
        }
    });
    return found;
}

} // namespace

void AutoplayDriver::Awake() {
    engine::DontDestroyOnLoad(gameObject());
}

void AutoplayDriver::Update(float dt) {
    _sinceAction += dt;
    if (_sinceAction < actionInterval) {
        return;
    }
    if (Act()) {
        _sinceAction = 0.0f;
    }
}

bool AutoplayDriver::Act() {
    if (Press(ErrorOkName) || Press(TutorialOkName) || TypeNickname()) {
        return true;
    }
    if (auto* join = FindWidget<engine::Button>(JoinName); join != nullptr && _pressedJoin.Get() != join) {
        _pressedJoin = join; // once per lobby: the next lobby scene brings a new button
        ClickAt(*join->gameObject());
        return true;
    }
    // The end-of-match popup waits for touches (one, or two for the winner), each only from a moment
    // on: touch it at every step while it is there.
    if (engine::GameObject* popup = FindActiveObject(EndGamePopupName)) {
        ClickAt(*popup);
        return true;
    }
    return false;
}

bool AutoplayDriver::Press(const char* buttonName) {
    engine::Button* button = FindWidget<engine::Button>(buttonName);
    if (button == nullptr) {
        return false;
    }
    ClickAt(*button->gameObject());
    return true;
}

bool AutoplayDriver::TypeNickname() {
    engine::InputField* field = FindWidget<engine::InputField>(NicknameInputName);
    if (field == nullptr) {
        return false;
    }
    if (field->text() == nickname) {
        return Press(ConfirmNicknameName);
    }
    if (!field->isFocused()) {
        ClickAt(*field->gameObject());
        return true;
    }
    // Clear what is there, then type the nickname.
    platform::InputEvent backspace;
    backspace.kind = platform::InputEvent::Kind::KeyDown;
    backspace.key = platform::KeyBackspace;
    for (std::size_t i = 0; i < field->text().size(); ++i) {
        engine::Input::Inject(backspace);
    }
    platform::InputEvent typed;
    typed.kind = platform::InputEvent::Kind::TextInput;
    typed.text = nickname;
    engine::Input::Inject(typed);
    return true;
}

void AutoplayDriver::ClickAt(const engine::GameObject& object) {
    const engine::Rect rect = object.WorldRect();
    engine::Input::InjectClick({rect.x + rect.w / 2.0f, rect.y + rect.h / 2.0f});
}

} // namespace Korvadel
