// ReplayBar: the bar's buttons and what it shows.
#include "game/replay/ReplayBar.h"

#include "game/replay/ReplayRunner.h"
#include "game/replay/ReplaySession.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/Label.h"
#include "engine/Time.h"

#include <fmt/format.h>

#include <initializer_list>

namespace Korvadel::Replay {

// Presses are passed to the runner, and the bar then shows whatever the session reports on the
// next update, so it keeps no playback state of its own. Its only state is a pair of deadlines,
// one in frames and one in wall time, that decide how long the strip stays visible. Each update
// needs a session; without a runner the presses do nothing and the turn is left out of the status.
void ReplayBar::OnPausePressed() {
    if (runner != nullptr) {
        runner->TogglePause();
    }
}

void ReplayBar::OnSpeedPressed(double speed) {
    if (runner != nullptr) {
        runner->SetSpeed(speed);
    }
}

void ReplayBar::OnNextTurnPressed() {
    if (runner != nullptr) {
        runner->SkipToNextTurn();
    }
}

void ReplayBar::Start() {
    ShowAWhile();
}

void ReplayBar::ShowAWhile() {
    // Both deadlines are set because the choice between them is made later, in ShowOrHide. A press
    // at frame 100 gives 280, so frame 279 is the last one that counts as recent.
    _shownUntilFrame = engine::Time::frameCount() + ShowFrames;
    _shownUntil =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(ShowSeconds));
}

void ReplayBar::ShowOrHide() {
    bool touched = engine::Input::GetMouseButtonDown(0) || engine::Input::touchCount() > 0;
    for (int key : std::initializer_list<int>{platform::KeySpace, platform::KeyDigit1, platform::KeyDigit2,
                                              platform::KeyDigit4, platform::KeyDigit8, platform::KeyRight}) {
        touched = touched || engine::Input::GetKeyDown(key);
    }
    if (touched) {
        ShowAWhile();
    }
    const engine::Engine* engine = engine::Engine::Current();
    const bool fixedStep = engine != nullptr && engine->config().fixedStep > 0.0;
    const bool recent = fixedStep ? engine::Time::frameCount() < _shownUntilFrame
                                  : std::chrono::steady_clock::now() < _shownUntil;
    // The session is used unchecked here; Update returns before calling this method when there is
    // none.
    const bool show = recent || session->Paused() || session->Skipping() || session->Stopped();
    if (bar != nullptr && bar->activeSelf() != show) {
        bar->SetActive(show);
    }
}

void ReplayBar::Update(float) {
    if (session == nullptr) {
        return;
    }
    ShowOrHide();
    if (pauseIcon != nullptr) {
        pauseIcon->sprite = session->Paused() || session->Stopped() ? playSprite : pauseSprite;
    }
    for (std::size_t i = 0; i < Speeds.size(); ++i) {
        if (speedButtons[i] != nullptr) {
            // The comparison is exact, so a speed that is not in Speeds lights no button, and
            // during a skip none is lit either.
            const bool inUse = !session->Skipping() && session->Speed() == Speeds[i];
            speedButtons[i]->color = inUse ? inUseColour : speedColour;
        }
    }
    if (statusLabel != nullptr) {
        const int turn = runner != nullptr ? runner->CurrentTurn() : 0;
        const std::string mode = session->IsLive() ? "LIVE" : "REPLAY";
        // Turn 0 means that no turn is known, and the mode then stands alone.
        std::string status = turn > 0 ? fmt::format("{0} · TURN {1}", mode, turn) : mode;
        if (session->Skipping()) {
            status += " · SKIPPING";
        } else if (session->Paused()) {
            // The lag is shown only from one full second and never together with a skip or a
            // pause. In live mode at turn 4, 2.6 seconds behind reads "LIVE · TURN 4 · 3 S
            // BEHIND".
            status += " · PAUSED";
        } else if (const double behind = session->SecondsBehind(); behind >= 1.0) {
            status += fmt::format(" · {0:.0f} S BEHIND", behind);
        }
        statusLabel->text = status;
    }
    const bool hasMessage = !session->Message().empty();
    if (messagePanel != nullptr && messagePanel->activeSelf() != hasMessage) {
        messagePanel->SetActive(hasMessage);
    }
    if (messageLabel != nullptr) {
        messageLabel->text = session->Message();
    }
}

} // namespace Korvadel::Replay
