// BlockPopup: setting up the offer, the answer and leaving.
#include "game/locks/BlockPopup.h"

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "game/analytics/AnalyticsController.h"
#include "game/auction/CountdownTimer.h"
#include "game/destinations/LocationButton.h"
#include "game/locks/LockPlayerCell.h"
#include "game/match/PhaseClock.h"
#include "game/protocol/CommandMessage.h"
#include "game/protocol/GameRoom.h"
#include "game/protocol/RoomReference.h"

#include <charconv>
#include <fmt/format.h>

namespace Korvadel {

// Runs one lock offer from setup to destruction. SetupBlockPopup stores the lock state and the
// position being decided, and has to run before activation, because OnEnable subscribes to the
// stored state. From then on either a press goes through Answer, which sends the command and
// raises onAnswered, or a change in the match or lock state closes the popup without sending. All
// these exits meet in Hide, and the _answered and _hiding flags keep a second press or a second
// exit from taking effect.
std::vector<std::string> BlockPopup::Opponents(const LockState& lockState) {
    std::vector<std::string> opponents;
    for (std::size_t i = 0; i < lockState.playerOrder.Count(); ++i) {
        const std::string_view key = lockState.playerOrder.KeyAt(i);
        std::int32_t position = 0;
        const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), position);
        // The whole key has to be consumed: "2a" would parse as 2 but stop before the "a", so it
        // is skipped instead of being taken for position 2.
        if (error != std::errc() || end != key.data() + key.size()) {
            continue;
        }
        // The comparison is strict, which leaves out the deciding player: with lockingIndex 1 and
        // keys "0" to "3", the players under "2" and "3" are returned.
        if (position > lockState.lockingIndex) {
            opponents.push_back(lockState.playerOrder.At(i));
        }
    }
    return opponents;
}

void BlockPopup::SetupBlockPopup(LockState& lockState) {
    // Held without ownership; the removal handler set in OnEnable clears it when the record goes
    // away.
    _lockState = &lockState;
    // Remembered so that OnLockStateChanged can tell a real move of the decision from a
    // notification that leaves the index as it was.
    _offeredPosition = lockState.lockingIndex;
    const PlayerState* local = roomReference != nullptr ? roomReference->GetLocalPlayer() : nullptr;
    if (localPlayerCell != nullptr && local != nullptr) {
        localPlayerCell->SetupPlayer(local->id);
    }
    if (tokenCountText != nullptr) {
        tokenCountText->text = fmt::format("{0}", local != nullptr ? local->lockTokens : 0);
    }
    const std::vector<std::string> opponents = Opponents(lockState);
    // Cells and opponents are paired by index and spare cells are switched off: with three cells
    // and two opponents the third is hidden. Each cell pointer must be set, as it is used without
    // a check.
    for (std::size_t k = 0; k < enemyPlayerCells.size(); ++k) {
        LockPlayerCell* cell = enemyPlayerCells[k];
        if (k < opponents.size()) {
            cell->gameObject()->SetActive(true);
            cell->SetupPlayer(opponents[k]);
        } else {
            cell->gameObject()->SetActive(false);
        }
    }
    if (opponents.size() > enemyPlayerCells.size()) {
        engine::Log::Error("BlockPopup: {0} players come after the local player, {1} are shown",
                           opponents.size(), enemyPlayerCells.size());
    }
}

void BlockPopup::OnEnable() {
    if (animator != nullptr) {
        animator->SetTrigger(Show);
    }
    // The configured timeout is divided as a float, so fractions survive: 7500 becomes 7.5
    // seconds.
    if (timer != nullptr && roomReference != nullptr) {
        timer->SetTimer(PhaseClock::SecondsLeftOr(
            &PhaseClock::LockOffer,
            static_cast<float>(roomReference->ServerGameConfig.gameParameters.lockTimeout) / 1000.0f));
    }
    if (roomReference != nullptr && roomReference->room != nullptr) {
        _matchSubscription = roomReference->room->State().matchState.OnChange.Subscribe(
            [this](net::schema::ChangeList changes) { OnMatchStateChanged(changes); });
    }
    if (_lockState != nullptr) {
        _lockSubscription = _lockState->OnChange.Subscribe(
            [this](net::schema::ChangeList changes) { OnLockStateChanged(changes); });
        _lockRemoveSubscription = _lockState->OnRemove.Subscribe([this] {
            // Cleared before leaving, so no later handler reads a record that has been removed.
            _lockState = nullptr;
            Hide();
        });
    }
}

void BlockPopup::OnDisable() {
    _matchSubscription.Unsubscribe();
    _lockSubscription.Unsubscribe();
    _lockRemoveSubscription.Unsubscribe();
}

// Reads the current turnState instead of searching the change list, so any notification that finds
// the phase over closes the popup.
void BlockPopup::OnMatchStateChanged(net::schema::ChangeList /*changes*/) {
    if (roomReference != nullptr && roomReference->room != nullptr &&
        roomReference->room->State().matchState.turnState != "LOCK") {
        Hide();
    }
}

void BlockPopup::OnLockStateChanged(net::schema::ChangeList changes) {
    for (const net::schema::Change& change : changes) {
        if (change.field == "lockingIndex" && _lockState != nullptr &&
            _lockState->lockingIndex != _offeredPosition) {
            // After an answer the index is expected to move on, so only a decision that passed
            // unanswered is logged.
            if (!_answered) {
                engine::Log::Info("Lock round: the decision passed before an answer");
            }
            Hide();
            return;
        }
    }
}

// Analytics count only answers that were really sent. When a press comes too late, Answer closes
// the popup itself and returns false.
void BlockPopup::PressLock() {
    if (Answer("lock")) {
        Analytics().OnPlayerChooseLock();
        Hide();
    }
}

void BlockPopup::PressPass() {
    if (Answer("no_lock")) {
        Analytics().OnPlayerChooseNoLock();
        Hide();
    }
}

bool BlockPopup::Answer(const char* command) {
    if (_answered || _hiding) {
        return false;
    }
    // Set before anything is sent, so a second press stops at the check above even if it arrives
    // while the first is being handled.
    _answered = true;
    for (engine::Button* button : {lockButton, passButton}) {
        if (button != nullptr) {
            button->interactable = false;
        }
    }
    if (roomReference == nullptr || roomReference->room == nullptr) {
        engine::Log::Error("Cannot send \"{0}\": no room is joined", command);
        return false;
    }
    // Without a PhaseClock in the scene the check is skipped and the command is sent.
    if (const auto* clock = engine::FindObjectOfType<PhaseClock>();
        clock != nullptr && !clock->Reachable(PhaseClock::Window::Lock)) {
        // The server passes the decision on at its timeout whatever comes after.
        engine::Log::Info("Lock round: \"{0}\" is too late to reach the server", command);
        const PlayerState* local = roomReference->GetLocalPlayer();
        if (LocationButton* place = local != nullptr ? LocationButton::Find(local->action) : nullptr) {
            place->ShowRefusal(LocationButton::TooLateText);
        }
        Hide();
        return false;
    }
    roomReference->room->Submit(CommandMessage(command));
    // Raised while the lock state still stands at the answered position; LockPopupsController
    // stores that index to judge the outcome later.
    onAnswered.Invoke(command);
    return true;
}

// Several causes can ask for this in turn, such as a press and then the phase change that follows
// it. Only the first starts the exit animation and the destruction.
void BlockPopup::Hide() {
    if (_hiding) {
        return;
    }
    _hiding = true;
    for (engine::Button* button : {lockButton, passButton}) {
        if (button != nullptr) {
            button->interactable = false;
        }
    }
    if (animator != nullptr) {
        animator->SetTrigger(Exit);
    }
    // Delayed so that the exit animation has time to play; the object and its subscriptions stay
    // alive meanwhile, which is why _hiding matters.
    engine::Destroy(gameObject(), destroyDelay);
}

Networking::AnalyticsController& BlockPopup::Analytics() const {
    return analyticsController != nullptr ? *analyticsController : Networking::AnalyticsController::Get();
}

} // namespace Korvadel
