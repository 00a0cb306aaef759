// Input: the per-frame pointer state, injection, and the engine's routing of events to renderables.
#include "engine/Input.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Guard.h"
#include "engine/Renderable.h"

#include <algorithm>

namespace engine {

namespace {
// The finger id of injected taps (real fingers come numbered by the platform, from 0 up).
constexpr std::int64_t TapFinger = 1000;
} // namespace

// Answers questions about the current frame's input from state kept in the current Engine, and
// fills that state once per frame. ProcessInput gathers backend and injected events, resets the
// per-frame flags, then sends each event on: pointer events through HandlePointer, text and keys
// to the focused renderable. A press is remembered in _pointersDown until its release, and drags
// and the release go to the renderable that was pressed, wherever the pointer is by then. Hover is
// worked out last, from the mouse position alone. The queries report zero or false when there is
// no current engine, while Inject requires one.
int Input::touchCount() {
    Engine* engine = Engine::Current();
    if (engine == nullptr) {
        return 0;
    }
    return engine->_touchesThisFrame;
}

bool Input::GetMouseButtonDown(int button) {
    Engine* engine = Engine::Current();
    return button == 0 && engine != nullptr && engine->_primaryPressedThisFrame;
}

bool Input::GetMouseButtonUp(int button) {
    Engine* engine = Engine::Current();
    return button == 0 && engine != nullptr && engine->_primaryReleasedThisFrame;
}

bool Input::GetMouseButton(int button) {
    Engine* engine = Engine::Current();
    return button == 0 && engine != nullptr && engine->_primaryDown;
}

bool Input::GetKeyDown(int key) {
    Engine* engine = Engine::Current();
    return engine != nullptr &&
           std::find(engine->_keysDownThisFrame.begin(), engine->_keysDownThisFrame.end(), key) !=
               engine->_keysDownThisFrame.end();
}

platform::Vec2 Input::mousePosition() {
    Engine* engine = Engine::Current();
    return engine != nullptr ? engine->_pointerPosition : platform::Vec2{};
}

void Input::Inject(const platform::InputEvent& event) {
    Engine::Require()._injected.push_back(event);
}

void Input::InjectClick(platform::Vec2 position, bool release) {
    platform::InputEvent down;
    down.kind = platform::InputEvent::Kind::PointerDown;
    down.position = position;
    Inject(down);
    if (release) {
        platform::InputEvent up = down;
        up.kind = platform::InputEvent::Kind::PointerUp;
        Inject(up);
    }
}

void Input::InjectTap(platform::Vec2 position) {
    platform::InputEvent down;
    down.kind = platform::InputEvent::Kind::PointerDown;
    down.position = position;
    down.pointer = TapFinger;
    // A touch leaves _mousePosition alone, so hover is unaffected, and it counts in touchCount().
    down.touch = true;
    Inject(down);
    // Copied from the press so that both carry the same finger id; HandlePointer ignores a release
    // whose id has no recorded press.
    platform::InputEvent up = down;
    up.kind = platform::InputEvent::Kind::PointerUp;
    Inject(up);
}

// --- the engine's side ------------------------------------------------------------------------

Engine::PointerState* Engine::FindPointer(std::int64_t pointer) {
    // The result points into _pointersDown, so it must not be used after an entry is added or
    // erased.
    for (PointerState& state : _pointersDown) {
        if (state.pointer == pointer) {
            return &state;
        }
    }
    return nullptr;
}

void Engine::ProcessInput() {
    _events.clear();
    if (_config.backend != nullptr) {
        _config.backend->PollEvents(_events);
    }
    _events.insert(_events.end(), _injected.begin(), _injected.end());
    // Emptied before anything is dispatched, so an event that a handler injects now waits for the
    // next frame instead of being lost or handled in this one.
    _injected.clear();
    // Only the one-frame flags are reset. _primaryDown carries over, because a press may last many
    // frames.
    _primaryPressedThisFrame = false;
    _primaryReleasedThisFrame = false;
    _keysDownThisFrame.clear();
    // Starts from the fingers still held from earlier frames; HandlePointer adds one for each new
    // touch. One held finger plus a quick tap gives 2, even though the tap has already ended.
    _touchesThisFrame = static_cast<int>(std::count_if(_pointersDown.begin(), _pointersDown.end(),
                                                       [](const PointerState& p) { return p.touch; }));
    // Focus ends with its owner: destroyed, deactivated or disabled.
    if (_focusedSet && (_focused.Get() == nullptr || !_focused.Get()->isActiveAndEnabled())) {
        SetFocus(nullptr);
    }
    for (const platform::InputEvent& event : _events) {
        using Kind = platform::InputEvent::Kind;
        switch (event.kind) {
        case Kind::PointerDown:
        case Kind::PointerUp:
        case Kind::PointerMove:
            HandlePointer(event);
            break;
        case Kind::TextInput:
            // Read again for each event, since an earlier event in the same batch may have moved
            // the focus.
            if (Renderable* target = _focused.Get()) {
                Guard("OnTextInput", [&] { target->OnTextInput(event.text); });
            }
            break;
        case Kind::KeyDown:
            // Recorded before the handler runs, so GetKeyDown called from inside it already sees
            // this key.
            _keysDownThisFrame.push_back(event.key);
            if (Renderable* target = _focused.Get()) {
                Guard("OnKeyDown", [&] { target->OnKeyDown(event.key); });
            } else if (Renderable* popup = UnfocusedKeyTarget()) {
                Guard("OnKeyDown", [&] { popup->OnKeyDown(event.key); });
            }
            break;
        case Kind::Quit:
            _quitRequested = true;
            break;
        }
    }
    // What lies under a resting mouse changes too (a popup opens over it, a button is switched off).
    if (_mouseSeen) {
        UpdateHover();
    }
}

void Engine::UpdateHover() {
    RenderContext context;
    Renderable* under = HitTest(_mousePosition, context);
    Renderable* before = _hovered.Get();
    if (before != nullptr && !before->isActiveAndEnabled()) {
        before = nullptr; // it was told nothing; it forgot its hover when it was switched off
        _hovered = nullptr;
    }
    if (under == before) {
        return;
    }
    // Stored before the callbacks, so they run with the new hover already in place; the old
    // renderable hears its exit before the new one hears its enter.
    _hovered = Ref<Renderable>(under);
    if (before != nullptr) {
        Guard("OnPointerExit", [&] { before->OnPointerExit(); });
    }
    if (under != nullptr) {
        Guard("OnPointerEnter", [&] { under->OnPointerEnter(); });
    }
}

void Engine::HandlePointer(const platform::InputEvent& event) {
    using Kind = platform::InputEvent::Kind;
    _pointerPosition = event.position;
    // Only the mouse updates the position used for hover; a finger moves just the general pointer
    // position.
    if (!event.touch) {
        _mouseSeen = true;
        _mousePosition = event.position;
    }
    PointerEvent pointerEvent;
    pointerEvent.position = event.position;
    pointerEvent.pointer = event.pointer;
    pointerEvent.touch = event.touch;
    RenderContext context;

    if (event.kind == Kind::PointerDown) {
        if (FindPointer(event.pointer) != nullptr) {
            return; // a second down without an up: ignore, the first press stays
        }
        _primaryDown = true;
        _primaryPressedThisFrame = true;
        _touchesThisFrame += event.touch ? 1 : 0;
        Renderable* target = HitTest(event.position, context);
        // Recorded even when nothing was hit, so that _primaryDown and the later release still
        // work for a press on empty space.
        _pointersDown.push_back(PointerState{event.pointer, event.touch, event.position, event.position,
                                             Ref<Renderable>(target)});
        pointerEvent.pressPosition = event.position;
        pointerEvent.context = &context;
        // Requested before the press is delivered. Pressing empty space, or something that does
        // not accept focus, asks for the focus to be cleared.
        SetFocus(target != nullptr && target->AcceptsFocus() ? target : nullptr);
        if (target != nullptr) {
            Guard("OnPointerDown", [&] { target->OnPointerDown(pointerEvent); });
        }
        return;
    }

    PointerState* state = FindPointer(event.pointer);
    if (state == nullptr) {
        return; // a move with nothing pressed, or an up without a down
    }
    state->position = event.position;
    pointerEvent.pressPosition = state->pressPosition;
    Renderable* pressed = state->pressed.Get();
    if (event.kind == Kind::PointerMove) {
        if (pressed != nullptr) {
            // Computed anew for each drag because the object may have moved or been scaled since
            // the press.
            context.rect = pressed->gameObject()->WorldRect();
            context.scale = pressed->gameObject()->WorldScale();
            pointerEvent.context = &context;
            Guard("OnDrag", [&] { pressed->OnDrag(pointerEvent); });
        }
        return;
    }

    // PointerUp
    Ref<Renderable> pressedRef = state->pressed;
    // `state` points into this vector, so it gives the index here and is invalid afterwards; the
    // Ref was copied out first. Erasing before the callbacks means they run with this pointer
    // already up.
    _pointersDown.erase(_pointersDown.begin() + (state - _pointersDown.data()));
    // Stays true while another pointer is held: lifting one of two fingers reports a release, but
    // the primary pointer still counts as down.
    _primaryDown = !_pointersDown.empty();
    _primaryReleasedThisFrame = true;
    if (pressed == nullptr) {
        return;
    }
    context.rect = pressed->gameObject()->WorldRect();
    context.scale = pressed->gameObject()->WorldScale();
    pointerEvent.context = &context;
    Guard("OnPointerUp", [&] { pressed->OnPointerUp(pointerEvent); });
    RenderContext releaseContext;
    // OnPointerUp may have destroyed the renderable, so the Ref is checked again before the click.
    // The click also needs the release to hit the same renderable as the press; dragging off a
    // button and letting go gives an up without a click.
    if (pressedRef.Get() != nullptr && HitTest(event.position, releaseContext) == pressed) {
        pointerEvent.context = &releaseContext;
        Guard("OnPointerClick", [&] { pressed->OnPointerClick(pointerEvent); });
    }
}

} // namespace engine
