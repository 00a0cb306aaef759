// Button: raises onClick when a pointer goes down and comes up on it while it is interactable.
#pragma once

#include "engine/Event.h"
#include "engine/Selectable.h"

namespace engine {

// A click is a press and a release over the same top-most button (Renderable.h). A non-interactable
// button (or one under a non-interactable canvas group) raises nothing but still blocks the click.
// Its label, if any, is a Label on a child object.
class Button : public Selectable {
public:
    Event<> onClick;

    void OnPointerClick(const PointerEvent& event) override;
};

} // namespace engine
