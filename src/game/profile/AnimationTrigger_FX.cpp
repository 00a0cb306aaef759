// AnimationTrigger_FX: walking a group's children and their particle effects.
#include "game/profile/AnimationTrigger_FX.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"

#include <cstddef>
#include <stdexcept>
#include <string>

namespace Korvadel {

template <class Fn>
void AnimationTrigger_FX::ForEachEffect(int FxIndex, Fn&& fn) { // NOLINT(readability-identifier-naming)
    // The clips are set up with the list; an index outside it is a set-up mistake, reported as such.
    if (FxIndex < 0 || static_cast<std::size_t>(FxIndex) >= FXList.size() || FXList[FxIndex] == nullptr) {
        throw std::out_of_range("AnimationTrigger_FX: no effect group " + std::to_string(FxIndex));
    }
    engine::GameObject* group = FXList[static_cast<std::size_t>(FxIndex)];
    for (std::size_t i = 0; i < group->childCount(); ++i) {
        engine::GameObject* child = group->GetChild(i);
        if (auto* effect = child->GetComponent<engine::ParticleSystem>()) {
            fn(*effect);
        } else {
            engine::Log::Error("AnimationTrigger_FX: \"{0}\" has no particle effect", child->name());
        }
    }
}

void AnimationTrigger_FX::PlayFX(int FxIndex) { // NOLINT(readability-identifier-naming)
    ForEachEffect(FxIndex, [](engine::ParticleSystem& effect) { effect.Play(true); });
}

void AnimationTrigger_FX::StopFX(int FxIndex) { // NOLINT(readability-identifier-naming)
    ForEachEffect(FxIndex, [](engine::ParticleSystem& effect) { effect.Stop(true); });
}

} // namespace Korvadel
