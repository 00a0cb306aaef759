// Button: the click.
#include "engine/Button.h"

namespace engine {

void Button::OnPointerClick(const PointerEvent& event) {
    if (Accepts(event)) {
        onClick.Invoke();
    }
}

} // namespace engine
