// StallPopupTemplate: the popup that says the match has stalled, and the watch that opens it.
#pragma once

namespace engine {
class GameObject;
}

namespace Korvadel {

struct GameAssets;

// Under `canvas`: StallWatch (MatchStallWatch) and StallPopup, inactive until the match stalls: a panel
// with what happened and the buttons StallWaitButton (WAIT, Return) and StallLeaveButton (LEAVE, Escape).
// Built after every other popup of the scene, so that it covers them.
void BuildStallPopup(engine::GameObject* canvas, GameAssets& assets);

} // namespace Korvadel
