// Graphic: the base of what draws (Image, Label): whether it is a raycast target, and handing the
// pointer events it receives to the widget it belongs to.
#pragma once

#include "engine/Renderable.h"

namespace engine {

class Selectable;

// A graphic that is a raycast target catches the pointer over its rectangle, so it blocks whatever lies
// under it. The events it catches go to the nearest Selectable on its own object or on a parent (the
// icon and the label of a button press the button; the handle of a slider drags the slider); with no
// such widget above it, they stop there.
class Graphic : public Renderable {
public:
    bool raycastTarget; // Image: true by default; Label: false

    bool RaycastTarget() const override { return raycastTarget; }
    void OnPointerDown(const PointerEvent& event) override;
    void OnDrag(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event) override;
    void OnPointerClick(const PointerEvent& event) override;

protected:
    explicit Graphic(bool isRaycastTarget) : raycastTarget(isRaycastTarget) {}

private:
    // The widget the events go to, or nullptr.
    Selectable* Owner() const;
};

} // namespace engine
