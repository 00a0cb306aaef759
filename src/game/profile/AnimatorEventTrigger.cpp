// AnimatorEventTrigger: firing one of the bound events.
#include "game/profile/AnimatorEventTrigger.h"

#include <cstddef>
#include <stdexcept>
#include <string>

namespace Korvadel {

// Fires the bound event at the given index, and throws std::out_of_range for a negative index or
// one past the end before any listener runs.
void AnimatorEventTrigger::TriggerEvent(int eventIndex) {
    if (eventIndex < 0 || static_cast<std::size_t>(eventIndex) >= gameEvents.size()) {
        throw std::out_of_range("AnimatorEventTrigger: no event " + std::to_string(eventIndex));
    }
    gameEvents[static_cast<std::size_t>(eventIndex)].Invoke();
}

} // namespace Korvadel
