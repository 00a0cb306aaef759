// WaitPlayersScreen: following the local player's turn.
#include "game/match/WaitPlayersScreen.h"

#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "game/match/GameController.h"

namespace Korvadel {

// Shows and hides a waiting overlay in response to four events of the GameController. Start
// registers one listener per event and keeps the handles, which OnDestroy uses to remove them.
// Showing runs as a coroutine over two frames, while hiding takes effect at once.
void WaitPlayersScreen::Start() {
    auto* controller = engine::FindObjectOfType<GameController>();
    if (controller == nullptr) {
        engine::Log::Error("WaitPlayersScreen: no GameController in the scene");
    } else {
        _controller = controller;
        _chose = controller->OnPlayerChoseAction.AddListener([this] { Show(); });
        _goTo = controller->OnPlayerGoToAction.AddListener([this] { Hide(); });
        _finish = controller->OnPlayerFinishAction.AddListener([this] { Show(); });
        _decision = controller->OnPlayerDecision.AddListener([this] { Hide(); });
    }
    canvas = GetComponent<engine::Canvas>();
}

void WaitPlayersScreen::OnDestroy() {
    // The reference is read again here because the controller may be gone first, in which case
    // there is nothing to remove.
    if (GameController* controller = _controller.Get()) {
        controller->OnPlayerChoseAction.RemoveListener(_chose);
        controller->OnPlayerGoToAction.RemoveListener(_goTo);
        controller->OnPlayerFinishAction.RemoveListener(_finish);
        controller->OnPlayerDecision.RemoveListener(_decision);
    }
}

void WaitPlayersScreen::Show() {
    StartCoroutine(ShowSequence());
}

void WaitPlayersScreen::Hide() {
    if (waitForPlayersScreen != nullptr) {
        waitForPlayersScreen->SetActive(false);
    }
}

engine::Coroutine WaitPlayersScreen::ShowSequence() {
    if (canvas != nullptr) {
        canvas->SetEnabled(false);
    }
    if (waitForPlayersScreen != nullptr) {
        waitForPlayersScreen->SetActive(true);
    }
    // The overlay is already active but its canvas stays off for this frame, so its contents can
    // settle before they are drawn.
    co_await engine::NextFrame{};
    if (canvas != nullptr) {
        canvas->SetEnabled(true);
    }
}

} // namespace Korvadel
