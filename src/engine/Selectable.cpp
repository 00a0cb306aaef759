// Selectable: pressed state, interactable checks and the state tint.
#include "engine/Selectable.h"

#include "engine/GameObject.h"
#include "engine/Image.h"

namespace engine {

// Turns pointer events and each pass's group state into a tint: the handlers set flags that the
// next Enter reads, and Enter stores the group flag for events that carry no context.
void Selectable::Enter(RenderContext& context) {
    _groupsAllow = context.interactable;
    if (!_graphicResolved) {
        // Set before the lookup, so a missing Image is searched for once, not on each pass.
        _graphicResolved = true;
        if (!targetGraphic) {
            targetGraphic = gameObject()->GetComponent<Image>();
        }
    }
    if (Image* graphic = targetGraphic.Get()) {
        // Disabled wins over pressed, and pressed over hovered.
        graphic->stateTint = !IsInteractable() ? colors.disabled
                             : _pressed        ? colors.pressed
                             : _hovered        ? colors.highlighted
                                               : colors.normal;
    }
}

bool Selectable::Accepts(const PointerEvent& event) const {
    const bool groups = event.context != nullptr ? event.context->interactable : _groupsAllow;
    return interactable && groups && isActiveAndEnabled();
}

void Selectable::OnPointerDown(const PointerEvent& event) {
    _pressed = Accepts(event);
    if (event.context != nullptr) {
        _groupsAllow = event.context->interactable;
    }
}

void Selectable::OnPointerUp(const PointerEvent&) {
    _pressed = false;
}

// Clears both flags so that re-enabling does not show a stale press.
void Selectable::OnDisable() {
    _pressed = false;
    _hovered = false;
}

} // namespace engine
