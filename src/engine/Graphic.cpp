// Graphic: passing pointer events on to the widget above.
#include "engine/Graphic.h"

#include "engine/GameObject.h"
#include "engine/Selectable.h"

namespace engine {

// Relays the pointer events to the widget found by Owner(). The lookup runs again for each event
// and nothing is kept here between events, so a press and its release are routed independently;
// with no Selectable found, the event is dropped.
Selectable* Graphic::Owner() const {
    return gameObject()->GetComponentInParent<Selectable>();
}

void Graphic::OnPointerDown(const PointerEvent& event) {
    if (Selectable* owner = Owner()) {
        owner->OnPointerDown(event);
    }
}

void Graphic::OnDrag(const PointerEvent& event) {
    if (Selectable* owner = Owner()) {
        owner->OnDrag(event);
    }
}

void Graphic::OnPointerUp(const PointerEvent& event) {
    if (Selectable* owner = Owner()) {
        owner->OnPointerUp(event);
    }
}

void Graphic::OnPointerClick(const PointerEvent& event) {
    if (Selectable* owner = Owner()) {
        owner->OnPointerClick(event);
    }
}

} // namespace engine
