// AnimatorController: which clip an Animator plays for each trigger and boolean parameter.
#pragma once

#include "engine/AnimationClip.h"

#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace engine {

// Set up by a scene or template builder and handed to an Animator (it may be shared by many):
//
//     auto controller = std::make_shared<AnimatorController>();
//     controller->Trigger("Show", AnimationClip().Show("").Fade("", 1.0f, 0.3f, 0.0f))
//               .Trigger("Exit", AnimationClip().Fade("", 0.0f, 0.3f))
//               .Bool("DumpActive", AnimationClip().Show("Cover"), AnimationClip().Hide("Cover"));
//     animator->controller = controller;
//
// Names are turned into ids with Animator::StringToHash, so triggers set by id find them.
class AnimatorController {
public:
    AnimatorController& Trigger(std::string_view name, AnimationClip clip);
    // The clip played when the parameter becomes true, and the one when it becomes false.
    AnimatorController& Bool(std::string_view name, AnimationClip whenTrue, AnimationClip whenFalse = {});
    // Played each time the animator becomes active (the resting look of the object).
    AnimatorController& Entry(AnimationClip clip);

    // nullptr when the controller has no clip for it.
    const AnimationClip* FindTrigger(int id) const;
    const AnimationClip* FindBool(int id, bool value) const;
    const AnimationClip* entry() const { return _entry ? &*_entry : nullptr; }

private:
    std::unordered_map<int, AnimationClip> _triggers;
    std::unordered_map<int, std::pair<AnimationClip, AnimationClip>> _bools;
    std::optional<AnimationClip> _entry;
};

} // namespace engine
