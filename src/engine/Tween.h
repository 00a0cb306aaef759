// Tween: animates one value of an object over time (fade, move, scale), in the style of the usual
// Unity tween library, on Tweeny's easing curves.
//
//     Tween::Fade(label, 0.3f, 0.8f);
//     Tween::MoveLocal(label->gameObject(), {0, -40}, 1.0f).OnComplete([this] { ResetFeedback(); });
//
// Rules:
//   - A tween starts by itself: it is stepped in the engine's tween step (after Update, timed sequences
//     and invokes) of every frame from the one it was created in (one created inside the tween step,
//     by a callback, from the next frame). Its start value is read when it
//     begins (after its delay, or when its sequence reaches it), so `to` is always an absolute target.
//   - A tween of d seconds created in a frame at time T completes in the first frame whose time is at
//     least T + delay + d: its value is then exactly `to` and OnComplete is called, once.
//   - A tween is killed with its target: once the target object (or an object given to SetLink) has
//     been destroyed, the tween stops where it is and none of its callbacks run. Destruction happens
//     at the end of a frame, after the tween step, so a tween still steps in the frame of a
//     Destroy(object) and keeps running through the delay of a Destroy(object, seconds).
//   - Kill() stops it where it is, without callbacks; Kill(true) jumps to the end and calls OnComplete.
//   - Setters and callbacks are guarded: an exception is logged and kills only that tween.
//   - A tween appended to a Sequence belongs to it (see Sequence.h); it cannot be killed on its own.
// Handles are cheap copies: every call on the handle of a finished, killed or empty tween does nothing.
// Tweens need a current engine.
#pragma once

#include "engine/Ease.h"
#include "engine/RectTransform.h"

#include <functional>
#include <memory>

namespace engine {

class CanvasGroup;
class GameObject;
class Image;
class Label;

namespace detail {
struct TweenState;
}

class Tween {
public:
    Tween() = default; // empty: every call does nothing

    // --- builders (a null target logs an error and returns an empty tween) ----------------------
    // Alpha of a group, an image or a label to `to` (0..1).
    static Tween Fade(CanvasGroup* group, float to, float duration);
    static Tween Fade(Image* image, float to, float duration);
    static Tween Fade(Label* label, float to, float duration);
    // An image's fill amount (0..1).
    static Tween Fill(Image* image, float to, float duration);
    // GameObject::localPosition / transform.anchoredPosition / transform.localScale to `to`.
    // `snapping` rounds the value to whole units on every step.
    static Tween MoveLocal(GameObject* object, Vec2 to, float duration, bool snapping = false);
    static Tween MoveAnchored(GameObject* object, Vec2 to, float duration, bool snapping = false);
    static Tween Scale(GameObject* object, Vec2 to, float duration);
    static Tween Scale(GameObject* object, float to, float duration); // both axes
    // Any float: `setter` receives the values from `from` to `to`. Killed with `link` (may be null).
    static Tween Value(GameObject* link, float from, float to, float duration,
                       std::function<void(float)> setter);

    // --- settings (before it begins) ------------------------------------------------------------
    Tween& SetEase(Ease ease);      // default Ease::OutQuad
    Tween& SetDelay(float seconds); // seconds before it begins; default 0
    Tween& OnComplete(std::function<void()> callback);
    Tween& SetLink(GameObject* object); // also killed when `object` is destroyed

    // --- control --------------------------------------------------------------------------------
    void Kill(bool complete = false);
    // Kills every running tween and sequence whose target or link is `object` (a sequence: when one
    // of its parts is), as Kill(complete) would. Returns how many. Needs an engine.
    static int KillTweensOf(GameObject* object, bool complete = false);
    void Complete() { Kill(true); }
    // Not yet completed or killed (and its linked objects still exist).
    bool IsActive() const;
    bool IsComplete() const;
    float Duration() const; // delay + duration, seconds; 0 for an empty handle

protected:
    friend class Sequence;
    explicit Tween(std::shared_ptr<detail::TweenState> state);
    const std::shared_ptr<detail::TweenState>& Lock() const { return _state; }
    // A value tween of `target` (linked to it) handed to the runner.
    static Tween Make(GameObject* target, float duration, Vec2 to, std::function<Vec2()> get,
                      std::function<void(Vec2)> set, bool snapping = false);

    std::shared_ptr<detail::TweenState> _state; // kept while a handle exists, so IsComplete stays true
};

} // namespace engine
