// Renderable: the base of components that draw themselves, group their subtree (alpha, clipping) or take
// pointer and keyboard input. The widgets are built on it.
#pragma once

#include "engine/Component.h"
#include "platform/Backend.h"

#include <cstdint>
#include <string_view>

namespace engine {

// What the render pass and the hit test carry down the tree. Each object starts from its parent's
// context with `rect` replaced by its own WorldRect(); its renderables may change the rest in Enter.
struct RenderContext {
    platform::Rect rect;        // this object's WorldRect(), logical units
    platform::Vec2 scale{1, 1}; // this object's WorldScale()
    float alpha = 1.0f;         // multiplied down the tree (canvas groups)
    bool interactable = true;   // false below a non-interactable group
    bool blocksRaycasts = true; // false below a group that lets the pointer through
};

// A pointer event delivered to a renderable.
struct PointerEvent {
    platform::Vec2 position;      // logical units
    platform::Vec2 pressPosition; // where the pointer went down
    std::int64_t pointer = 0;     // 0 for the mouse, else the finger id
    bool touch = false;
    // The target's context, valid during the call: from the hit test for down and click; for drag and
    // up only `rect` and `scale` are filled in (the rest has its defaults).
    const RenderContext* context = nullptr;
};

// Each frame, after the end-of-frame destruction, the engine walks the active objects in the order of
// FindObjectsOfType (parents before children, later siblings on top), skipping the subtrees of objects
// with a disabled renderable that HidesSubtreeWhenDisabled() (a disabled Canvas), and for each object:
//   1. calls Enter(context) on its active and enabled renderables (in component order),
//   2. calls Draw(backend, context) on them,
//   3. if one of them ClipsChildren(), pushes the object's rectangle as a clip around the children,
//   4. does the same for the children, with the context as the renderables left it.
// The render pass runs only when the engine has a backend.
//
// Pointer input (in the input step at the start of a frame) is hit tested over the same walk: the
// target is the top-most (last visited) active and enabled renderable with RaycastTarget() true,
// context.blocksRaycasts true and its rectangle (clipped by clipping parents) containing the point.
// Then:
//   PointerDown -> target->OnPointerDown; the target is remembered as pressed for that pointer, and
//                  keyboard focus moves to it when it AcceptsFocus() (else focus is cleared)
//   PointerMove -> pressed->OnDrag while a pointer is down
// The mouse (not a finger) also hovers: at the end of every input step once a mouse event has come, the
// top-most target under its last position gets OnPointerEnter and the one it left OnPointerExit.
//   PointerUp   -> pressed->OnPointerUp; and pressed->OnPointerClick when the hit test at the release
//                  point finds the same renderable
//   TextInput / KeyDown -> focused->OnTextInput / OnKeyDown
//   KeyDown with nothing focused -> OnKeyDown of the top-most (last visited) active and enabled
//                  renderable that WantsUnfocusedKeys() (a popup: Return confirms, Escape closes)
// A target decides itself what being non-interactable means (a button ignores the click but still
// blocks it from what lies under it). Every call is guarded.
class Renderable : public Component {
public:
    // Adjust what this object and its subtree inherit (alpha, interactable, blocksRaycasts).
    virtual void Enter(RenderContext& context) { (void)context; }
    virtual void Draw(platform::Backend& backend, const RenderContext& context) {
        (void)backend;
        (void)context;
    }
    // True: children are drawn and hit tested only inside this object's rectangle.
    virtual bool ClipsChildren() const { return false; }
    // True: while this component is disabled, its object and everything under it are neither drawn nor
    // hit tested (a canvas switched off). Asked of disabled renderables only.
    virtual bool HidesSubtreeWhenDisabled() const { return false; }

    // True: takes part in pointer hit tests (and blocks what lies under it).
    virtual bool RaycastTarget() const { return false; }
    virtual void OnPointerDown(const PointerEvent& event) { (void)event; }
    virtual void OnDrag(const PointerEvent& event) { (void)event; }
    virtual void OnPointerUp(const PointerEvent& event) { (void)event; }
    virtual void OnPointerClick(const PointerEvent& event) { (void)event; }
    virtual void OnPointerEnter() {}
    virtual void OnPointerExit() {}

    // Keyboard focus (text input).
    virtual bool AcceptsFocus() const { return false; }
    // True: receives the keys typed while nothing has focus, when it is the top-most one that wants them.
    virtual bool WantsUnfocusedKeys() const { return false; }
    virtual void OnFocusChanged(bool focused) { (void)focused; }
    virtual void OnTextInput(std::string_view text) { (void)text; }
    virtual void OnKeyDown(int key) { (void)key; }
};

} // namespace engine
