// AnimatorController: the clip tables.
#include "engine/AnimatorController.h"

#include "engine/Animator.h"

namespace engine {

AnimatorController& AnimatorController::Trigger(std::string_view name, AnimationClip clip) {
    // Registering the same name again replaces its earlier clip.
    _triggers.insert_or_assign(Animator::StringToHash(name), std::move(clip));
    return *this;
}

AnimatorController& AnimatorController::Bool(std::string_view name, AnimationClip whenTrue,
                                             AnimationClip whenFalse) {
    _bools.insert_or_assign(Animator::StringToHash(name),
                            std::make_pair(std::move(whenTrue), std::move(whenFalse)));
    return *this;
}

AnimatorController& AnimatorController::Entry(AnimationClip clip) {
    _entry = std::move(clip);
    return *this;
}

const AnimationClip* AnimatorController::FindTrigger(int id) const {
    auto found = _triggers.find(id);
    // The pointer leads into this controller's table, so the controller must outlive its use. An
    // empty clip is still returned, which uses up the trigger and stops the playing clip.
    return found != _triggers.end() ? &found->second : nullptr;
}

const AnimationClip* AnimatorController::FindBool(int id, bool value) const {
    auto found = _bools.find(id);
    if (found == _bools.end()) {
        return nullptr;
    }
    const AnimationClip& clip = value ? found->second.first : found->second.second;
    // An empty clip counts as none here, so leaving out whenFalse lets the current clip run on
    // when the parameter turns false.
    return clip.empty() ? nullptr : &clip;
}

} // namespace engine
