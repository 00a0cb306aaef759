// TweenState: the inside of a tween or sequence, shared by Tween, Sequence and TweenRunner.
// Game code uses the handles in Tween.h and Sequence.h instead.
#pragma once

#include "engine/Ease.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine::detail {

// Times are seconds from the moment the tween was created (top level) or from its place on the
// enclosing sequence's timeline (nested). Goto is only ever called with times that do not decrease.
struct TweenState {
    virtual ~TweenState() = default;

    float duration = 0.0f; // seconds after the delay
    float delay = 0.0f;    // seconds before it begins
    Ease ease = Ease::OutQuad;
    double createdAt = 0.0; // engine time at creation (top level only)
    bool nested = false;    // owned by a sequence: the runner does not step it
    bool begun = false;     // start values captured
    bool completed = false; // reached its end (OnComplete called)
    bool killed = false;    // stopped before (or instead of) completing
    std::function<void()> onComplete;
    std::vector<Ref<GameObject>> links; // the tween dies with any of these
    std::weak_ptr<TweenState> owner;    // the sequence this belongs to, when nested

    float TotalDuration() const { return delay + duration; }
    bool Running() const { return !killed && !completed; }
    // False once an object it is linked to (or, for a sequence, one of its parts is linked to) is gone.
    virtual bool LinksAlive() const;
    // Running, its links alive, and (when nested) its sequence still running.
    bool Active() const;
    // Linked to `object` (a sequence: itself or one of its parts).
    virtual bool LinkedTo(const GameObject* object) const;
    // Moves to time `t`: begins, applies the eased value, and completes when `t` reaches the end.
    virtual void Goto(double t) = 0;
    // Drops the callbacks and setters of a finished tween, so that what they captured (perhaps a
    // handle of this very tween) is freed even while handles remain.
    virtual void Release();

protected:
    // Marks completion and calls OnComplete (guarded).
    void Finish();
};

// Animates a value of up to two components between its value at the start and `to`.
struct ValueTween final : TweenState {
    std::function<Vec2()> get;
    std::function<void(Vec2)> set;
    Vec2 from;
    Vec2 to;
    bool snapping = false; // round to whole units

    void Goto(double t) override;
    void Release() override;
};

// A timeline of tweens and callbacks.
struct SequenceState final : TweenState {
    struct Item {
        double at = 0.0;                   // start on the timeline, seconds
        std::shared_ptr<TweenState> tween; // or
        std::function<void()> callback;    // called once when the timeline reaches `at`
        bool fired = false;
    };
    std::vector<Item> items; // ordered by `at` (stable)
    double lastStart = 0.0;  // where the last appended part starts (Join places there)
    double end = 0.0;        // length of the timeline

    bool LinksAlive() const override;
    bool LinkedTo(const GameObject* object) const override;
    void Goto(double t) override;
    void Release() override;
    void Add(Item item); // keeps `items` ordered and extends `end`
};

} // namespace engine::detail
