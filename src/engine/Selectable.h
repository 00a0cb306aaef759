// Selectable: what every pointer-driven widget shares: the interactable flag, the hovered and pressed
// states and the colour tint of its target graphic for the normal, hovered, pressed and disabled states.
#pragma once

#include "engine/Ref.h"
#include "engine/Renderable.h"

namespace engine {

class Image;

// Tints applied to the target graphic (multiplied with its own colour).
struct ColorBlock {
    platform::Color normal{255, 255, 255, 255};
    platform::Color highlighted{230, 230, 230, 255}; // the mouse is over it (touch has no hover)
    platform::Color pressed{200, 200, 200, 255};
    platform::Color disabled{200, 200, 200, 128};
};

// A selectable is a raycast target: it blocks clicks from reaching what lies under it even when it is
// not interactable, but then it reacts to nothing. It is interactable when `interactable` is set and no
// canvas group above it says otherwise; the check is made at each press and at each release, so a
// widget made non-interactable between press and release does not act. Images and labels on it or
// below it that catch the pointer pass their events on to it (Graphic.h).
class Selectable : public Renderable {
public:
    bool interactable = true; //
    ColorBlock colors;        //
    // The image tinted by the state; when left empty, the Image on the same object (if any).
    Ref<Image> targetGraphic;

    // `interactable`, and no non-interactable canvas group above it (as of the last frame's pass).
    bool IsInteractable() const { return interactable && _groupsAllow; }
    // Held down by a pointer that went down on it while it was interactable.
    bool isPressed() const { return _pressed; }
    // The mouse is over it (and nothing on top of it catches the pointer there).
    bool isHovered() const { return _hovered; }

    void Enter(RenderContext& context) override;
    bool RaycastTarget() const override { return true; }
    void OnPointerDown(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event) override;
    void OnPointerEnter() override { _hovered = true; }
    void OnPointerExit() override { _hovered = false; }

protected:
    // Whether an event's widget may act: interactable itself and in its context.
    bool Accepts(const PointerEvent& event) const;
    void OnDisable() override;

private:
    bool _pressed = false;
    bool _hovered = false;
    bool _groupsAllow = true;
    bool _graphicResolved = false;
};

} // namespace engine
