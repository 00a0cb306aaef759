// AnimationClip: laying steps out on a timeline and turning them into a sequence of tweens.
#include "engine/AnimationClip.h"

#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/Resources.h"

#include <algorithm>

namespace engine {

namespace {

// An empty path means the animated object itself. A path that leads nowhere is logged and gives
// null, and the callers then skip just that step.
GameObject* Resolve(GameObject& animated, const std::string& path) {
    GameObject* target = path.empty() ? &animated : animated.Find(path);
    if (target == nullptr) {
        Log::Error("Animator: no object \"{0}\" under \"{1}\"", path, animated.name());
    }
    return target;
}

// A fade of whichever alpha the target has; without `from` the start is read when the step begins.
Tween FadeOf(GameObject& target, float to, float duration, std::optional<float> from) {
    // The first component found decides, in the order canvas group, image, label: an object with
    // both a group and an image has only the group's alpha changed.
    if (auto* group = target.GetComponent<CanvasGroup>()) {
        return from ? Tween::Value(&target, *from, to, duration, [group](float v) { group->alpha = v; })
                    : Tween::Fade(group, to, duration);
    }
    if (auto* image = target.GetComponent<Image>()) {
        return from ? Tween::Value(&target, *from, to, duration, [image](float v) { image->alpha = v; })
                    : Tween::Fade(image, to, duration);
    }
    if (auto* label = target.GetComponent<Label>()) {
        return from ? Tween::Value(&target, *from, to, duration, [label](float v) { label->alpha = v; })
                    : Tween::Fade(label, to, duration);
    }
    Log::Error("Animator: \"{0}\" has no canvas group, image or label to fade", target.name());
    return {};
}

} // namespace

// The start time is left open here; Add sets it when the step is placed on the timeline.
AnimationClip::Step AnimationClip::MakeStep(Kind kind, std::string path, float duration) {
    Step step;
    step.kind = kind;
    step.path = std::move(path);
    step.duration = duration;
    return step;
}

// Puts the step at the end of the clip, or after Join() at the start of the previous entry. Fade
// for 0.3 s, Join, Scale for 0.5 s, then Show start at 0, 0 and 0.5: the length is the latest end
// so far, not the sum. A negative duration counts as 0.
AnimationClip& AnimationClip::Add(Step step) {
    step.duration = std::max(0.0f, step.duration);
    step.at = _joinNext ? _lastStart : _length;
    // A join holds for one entry, so three parallel steps need Join() before the second and again
    // before the third.
    _joinNext = false;
    _lastStart = step.at;
    _length = std::max(_length, step.at + step.duration);
    _steps.push_back(std::move(step));
    return *this;
}

AnimationClip& AnimationClip::Fade(std::string path, float to, float duration, std::optional<float> from) {
    Step step = MakeStep(Kind::Fade, std::move(path), duration);
    // A fade uses only x, which Play reads as the target alpha.
    step.to = {to, 0.0f};
    step.from = from;
    return Add(std::move(step));
}

AnimationClip& AnimationClip::Scale(std::string path, Vec2 to, float duration) {
    Step step = MakeStep(Kind::Scale, std::move(path), duration);
    step.to = to;
    return Add(std::move(step));
}

AnimationClip& AnimationClip::ScalePop(std::string path, float peak, float duration) {
    Step step = MakeStep(Kind::ScalePop, std::move(path), duration);
    step.to = {peak, peak};
    return Add(std::move(step));
}

AnimationClip& AnimationClip::Move(std::string path, Vec2 to, float duration) {
    Step step = MakeStep(Kind::Move, std::move(path), duration);
    step.to = to;
    return Add(std::move(step));
}

AnimationClip& AnimationClip::Show(std::string path) {
    return Add(MakeStep(Kind::Show, std::move(path), 0.0f));
}

AnimationClip& AnimationClip::Hide(std::string path) {
    return Add(MakeStep(Kind::Hide, std::move(path), 0.0f));
}

AnimationClip& AnimationClip::Pose(std::string path, std::string spritePath) {
    Step step = MakeStep(Kind::Pose, std::move(path), 0.0f);
    step.sprite = std::move(spritePath);
    return Add(std::move(step));
}

AnimationClip& AnimationClip::Call(std::function<void(GameObject& animated)> fn) {
    Step step = MakeStep(Kind::Call, {}, 0.0f);
    step.call = std::move(fn);
    return Add(std::move(step));
}

// Moves the timeline on without storing a step. After Join() it starts together with the previous
// entry, so a 0.3 s fade joined by Wait(1) makes the clip 1 s long, not 1.3 s. A later Join()
// lines up with the start of this wait.
AnimationClip& AnimationClip::Wait(float seconds) {
    const float start = _joinNext ? _lastStart : _length;
    _joinNext = false;
    _lastStart = start;
    _length = std::max(_length, start + std::max(0.0f, seconds));
    return *this;
}

AnimationClip& AnimationClip::Join() {
    _joinNext = true;
    return *this;
}

// Applies to the last stored step, even when a Wait came after it. A ScalePop keeps the two fixed
// eases that Play gives its halves.
AnimationClip& AnimationClip::SetEase(Ease ease) {
    if (!_steps.empty()) {
        _steps.back().ease = ease;
    }
    return *this;
}

// Builds a new sequence on each call and leaves the clip unchanged, so one clip can be played many
// times and on different objects. Callbacks hold copies of their steps and do not need the clip
// afterwards.
Sequence AnimationClip::Play(GameObject& animated) const {
    Sequence sequence = Sequence::Create();
    sequence.SetLink(&animated);
    Ref<GameObject> root(&animated);
    for (const Step& step : _steps) {
        switch (step.kind) {
        case Kind::Show:
        case Kind::Hide:
        case Kind::Pose:
        case Kind::Call:
            // Instant steps run when the timeline reaches them; their targets are looked up then.
            sequence.InsertCallback(step.at, [root, step] {
                // The object may have been destroyed since Play was called; the Ref then gives
                // null and the step does nothing.
                GameObject* animatedNow = root.Get();
                if (animatedNow == nullptr) {
                    return;
                }
                if (step.kind == Kind::Call) {
                    // Calling an empty std::function would throw.
                    if (step.call) {
                        step.call(*animatedNow);
                    }
                    return;
                }
                GameObject* target = Resolve(*animatedNow, step.path);
                if (target == nullptr) {
                    return;
                }
                if (step.kind == Kind::Pose) {
                    if (auto* image = target->GetComponent<Image>()) {
                        image->sprite = Resources::LoadSprite(step.sprite);
                    } else {
                        Log::Error("Animator: \"{0}\" has no image for the pose \"{1}\"", target->name(),
                                   step.sprite);
                    }
                } else {
                    target->SetActive(step.kind == Kind::Show);
                }
            });
            break;
        case Kind::Fade:
        case Kind::Scale:
        case Kind::ScalePop:
        case Kind::Move: {
            // Tween targets are looked up when Play is called, so an object that an earlier Call
            // step creates is not found here. A skipped step does not shift the others, as their
            // start times are already fixed.
            GameObject* target = Resolve(animated, step.path);
            if (target == nullptr) {
                break;
            }
            if (step.kind == Kind::Fade) {
                sequence.Insert(step.at,
                                FadeOf(*target, step.to.x, step.duration, step.from).SetEase(step.ease));
            } else if (step.kind == Kind::Scale) {
                sequence.Insert(step.at, Tween::Scale(target, step.to, step.duration).SetEase(step.ease));
            } else if (step.kind == Kind::Move) {
                sequence.Insert(step.at,
                                Tween::MoveAnchored(target, step.to, step.duration).SetEase(step.ease));
            } else {
                // The pop goes up to the peak and then to scale 1, whatever the scale was before.
                // With start 1.0, duration 0.4 and peak 1.2 it reaches 1.2 at 1.2 s and is back at
                // 1 by 1.4 s.
                const float half = step.duration / 2.0f;
                sequence.Insert(step.at, Tween::Scale(target, step.to, half).SetEase(Ease::OutQuad));
                sequence.Insert(step.at + half,
                                Tween::Scale(target, Vec2{1.0f, 1.0f}, half).SetEase(Ease::InQuad));
            }
            break;
        }
        }
    }
    // An empty callback at the clip's end stretches the sequence: a 0.3 s fade followed by Wait(1)
    // would otherwise finish at 0.3 s instead of 1.3 s. The same holds when the last tween was
    // skipped for want of a target.
    if (sequence.Duration() < _length) {
        sequence.InsertCallback(_length, [] {}); // the clip's trailing wait
    }
    return sequence;
}

} // namespace engine
