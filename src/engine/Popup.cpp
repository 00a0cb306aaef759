// Popup: keys to buttons, and the fades.
#include "engine/Popup.h"

#include "engine/Button.h"
#include "engine/GameObject.h"

namespace engine {

namespace {

// Turns the Enter and Escape keys into clicks on a popup's buttons and fades its subtree with one
// alpha factor. OnKeyDown asks ConfirmTarget or CancelTarget, which both go through Resolve, and
// invokes the found button's onClick. OnEnable and Close animate _fade through the shared _tween,
// killing the running tween before a new one starts, and Enter multiplies _fade into the context
// the children inherit.
bool Pressable(const Button* button) {
    return button != nullptr && button->isActiveAndEnabled() && button->IsInteractable();
}

} // namespace

Button* Popup::Resolve(const Ref<Button>& chosen) const {
    if (chosen) {
        Button* button = chosen.Get();
        return Pressable(button) ? button : nullptr;
    }
    Button* only = nullptr;
    for (Button* button : gameObject()->GetComponentsInChildren<Button>(false)) {
        if (!button->isActiveAndEnabled()) {
            continue;
        }
        // A non-interactable button has been counted too: an active but greyed "OK" beside a live
        // "Cancel" makes two, and the key does nothing.
        if (only != nullptr) {
            return nullptr; // several: which one a key means is the builder's to say
        }
        only = button;
    }
    return Pressable(only) ? only : nullptr;
}

Button* Popup::ConfirmTarget() const {
    return Resolve(confirmButton);
}

Button* Popup::CancelTarget() const {
    if (!cancelButton && !cancelWithOnlyButton) {
        return nullptr;
    }
    return Resolve(cancelButton);
}

void Popup::OnKeyDown(int key) {
    Button* button = key == platform::KeyEnter    ? ConfirmTarget()
                     : key == platform::KeyEscape ? CancelTarget()
                                                  : nullptr;
    if (button != nullptr) {
        button->onClick.Invoke();
    }
}

void Popup::Enter(RenderContext& context) {
    context.alpha *= _fade;
}

void Popup::OnEnable() {
    _tween.Kill();
    if (openSeconds <= 0.0f) {
        _fade = 1.0f;
        return;
    }
    _fade = 0.0f;
    _tween = Tween::Value(gameObject(), 0.0f, 1.0f, openSeconds, [this](float value) { _fade = value; });
}

void Popup::OnDisable() {
    _tween.Kill();
    _fade = 1.0f;
}

void Popup::Close() {
    GameObject* object = gameObject();
    if (closeSeconds <= 0.0f || !object->activeInHierarchy()) {
        object->SetActive(false);
        return;
    }
    _tween.Kill();
    // Starts from the current _fade, so closing halfway through the fade-in, at 0.5, goes down
    // from 0.5 without first jumping to 1.
    _tween = Tween::Value(object, _fade, 0.0f, closeSeconds, [this](float value) {
                 _fade = value;
             }).OnComplete([object] { object->SetActive(false); });
}

} // namespace engine
