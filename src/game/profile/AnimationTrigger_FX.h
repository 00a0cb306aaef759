// AnimationTrigger_FX: lets an object's animation clips start and stop groups of particle effects.
#pragma once

#include "engine/Component.h"

#include <vector>

namespace engine {
class GameObject;
}

namespace Korvadel {

// Each entry of FXList is a group whose direct children each carry one particle effect. The clips call
// PlayFX/StopFX with the group's index as animation events (AnimationClip::Call).
// The class and parameter names are the ones the animation clips call by.
class AnimationTrigger_FX : public engine::Component { // NOLINT(readability-identifier-naming)
public:
    std::vector<engine::GameObject*> FXList;

    // Starts the effect of every direct child of group FxIndex, in child order, with its sub-effects.
    void PlayFX(int FxIndex); // NOLINT(readability-identifier-naming)
    // Stops them the same way.
    void StopFX(int FxIndex); // NOLINT(readability-identifier-naming)

private:
    template <class Fn>
    void ForEachEffect(int FxIndex, Fn&& fn); // NOLINT(readability-identifier-naming)
};

} // namespace Korvadel
