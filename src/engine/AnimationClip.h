// AnimationClip: a short visual animation of an object and its children (fades, scale pops, moves,
// show/hide, sprite poses, calls), written by a scene builder and played by an Animator.
#pragma once

#include "engine/Ease.h"
#include "engine/RectTransform.h"
#include "engine/Sequence.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class GameObject;

// Steps are laid out one after another on the clip's timeline; Join() makes the next step start
// together with the previous one. Each step names its target by a path of child names below the
// animated object ("" is the object itself, "Panel/Title" a grandchild), resolved when the step runs,
// so a clip can be shared by every instance of a template. A target that does not exist is logged
// and that step is skipped.
//
//     AnimationClip().Show("").Fade("", 1.0f, 0.25f, 0.0f).Join().ScalePop("Panel", 1.1f, 0.25f);
class AnimationClip {
public:
    // The alpha of the target's CanvasGroup, else its Image, else its Label, to `to`; starting from
    // `from` when given, else from its value when the step begins.
    AnimationClip& Fade(std::string path, float to, float duration, std::optional<float> from = std::nullopt);
    // The local scale to `to`.
    AnimationClip& Scale(std::string path, Vec2 to, float duration);
    // The scale up to `peak` in the first half of `duration` and back to 1 in the second.
    AnimationClip& ScalePop(std::string path, float peak, float duration);
    // The anchored position to `to`.
    AnimationClip& Move(std::string path, Vec2 to, float duration);
    // Activates or deactivates the target (instantly).
    AnimationClip& Show(std::string path);
    AnimationClip& Hide(std::string path);
    // Sets the target Image's sprite to the resource `spritePath` ("Characters/runner_run").
    AnimationClip& Pose(std::string path, std::string spritePath);
    // An animation event: calls `fn` with the animated object (for effects, sounds, game events).
    AnimationClip& Call(std::function<void(GameObject& animated)> fn);
    // Nothing for `seconds`.
    AnimationClip& Wait(float seconds);
    // The next step starts when the previous one starts, instead of when it ends.
    AnimationClip& Join();
    // The ease of the last tweened step (default OutQuad).
    AnimationClip& SetEase(Ease ease);

    float Duration() const { return _length; }
    bool empty() const { return _steps.empty(); }

    // Starts playing on `animated` as a sequence linked to it (killed with it).
    Sequence Play(GameObject& animated) const;

private:
    enum class Kind { Fade, Scale, ScalePop, Move, Show, Hide, Pose, Call };
    struct Step {
        Kind kind = Kind::Call;
        float at = 0.0f;       // seconds on the clip's timeline
        float duration = 0.0f; // seconds
        std::string path;
        Vec2 to;
        std::optional<float> from;
        std::string sprite;
        std::function<void(GameObject&)> call;
        Ease ease = Ease::OutQuad;
    };
    static Step MakeStep(Kind kind, std::string path, float duration);
    AnimationClip& Add(Step step);

    std::vector<Step> _steps;
    float _length = 0.0f;    // end of the timeline
    float _lastStart = 0.0f; // where the last step started
    bool _joinNext = false;
};

} // namespace engine
