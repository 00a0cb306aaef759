// AnimatorEventTrigger: lets an object's animation clips fire events whose listeners the scene binds.
#pragma once

#include "engine/Component.h"
#include "engine/Event.h"

#include <deque>

namespace Korvadel {

class AnimatorEventTrigger : public engine::Component {
public:
    // A deque so that events added later leave the listeners' references to earlier ones valid.
    std::deque<engine::Event<>> gameEvents;

    // Fires event eventIndex (from 0); its listeners run in their order. Called by clips
    // (AnimationClip::Call) with the index stored in the clip.
    void TriggerEvent(int eventIndex);
};

} // namespace Korvadel
