// EndGamePopup: the final ranking by money; the winner also sees a result screen. The player moves on
// by touching the screen.
#pragma once

#include "engine/Component.h"
#include "engine/Coroutine.h"

#include <vector>

namespace Korvadel::Scripts::Networking {
struct RoomReference;
} // namespace Korvadel::Scripts::Networking

namespace engine {
class Animator;
}

namespace Korvadel {

class PlayerInfoUIElement;

class EndGamePopup : public engine::Component {
public:
    std::vector<PlayerInfoUIElement*> playerInfos; // ranking rows, top first; one per player at least
    Scripts::Networking::RoomReference* roomReference = nullptr;
    engine::Animator* animator = nullptr; // looked up on the popup's object at start

    // Waits 0.5 s, then a touch, then 0.5 s; the winner then sees "Result" and touches once more; ends
    // one frame later. The game controller awaits it before closing the popup.
    engine::Coroutine SetupWinner();
    // Ends in the first frame (this one included) with a finger on the screen or the primary button
    // pressed.
    static engine::Coroutine WaitForTouch();

protected:
    void Start() override;
};

} // namespace Korvadel
