// Sequence: a timeline of tweens, intervals and callbacks that plays as one tween.
//
//     Sequence::Create()
//         .AppendInterval(0.5f)
//         .Append(Tween::MoveAnchored(scrollRoot, target, 1.0f))
//         .Join(Tween::Fade(group, 1.0f, 0.3f))
//         .OnComplete([this] { ... });
//
// A sequence is a Tween (Tween.h): it starts by itself, is stepped in the tween step, and completes when
// its timeline has run to the end. Parts:
//   Append(t)          t starts where the timeline ends now
//   Join(t)            t starts together with the part appended last
//   Insert(at, t)      t starts at `at` seconds on the timeline
//   AppendInterval(s)  the timeline grows by s seconds of nothing
//   AppendCallback(f)  f is called once when the timeline reaches its end as it is now
//   InsertCallback(at, f)  f is called once when the timeline reaches `at` seconds
// A part's start value is read when the timeline reaches it. Parts are added only before the sequence
// begins (before its first tween step, so in the frame it was created); later additions, a tween that has
// already begun, belongs to another sequence or is the sequence itself are refused with an error in the log.
// A sequence is killed with the objects of all its parts: if any part's target is destroyed the whole
// sequence stops, and its callbacks and OnComplete never run. Killing a part alone does nothing (logged);
// kill the sequence. SetEase has no effect on a sequence (each part has its own ease).
#pragma once

#include "engine/Tween.h"

#include <functional>

namespace engine {

class Sequence : public Tween {
public:
    Sequence() = default; // empty: every call does nothing
    static Sequence Create();

    Sequence& Append(const Tween& tween);
    Sequence& Join(const Tween& tween);
    Sequence& Insert(float atPosition, const Tween& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float atPosition, std::function<void()> callback);

    // Chainable forms of Tween's settings.
    Sequence& SetDelay(float seconds);
    Sequence& OnComplete(std::function<void()> callback);
    Sequence& SetLink(GameObject* object);

private:
    explicit Sequence(std::shared_ptr<detail::TweenState> state) : Tween(std::move(state)) {}
    // Takes `tween` out of the runner and into this timeline at `at`. False (logged) when refused.
    bool Take(const Tween& tween, double at);
};

} // namespace engine
