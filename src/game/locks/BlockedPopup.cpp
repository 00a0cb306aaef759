// BlockedPopup: the locked players, the wait and the end of the locked action.
#include "game/locks/BlockedPopup.h"

#include "engine/GameObject.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "game/analytics/AnalyticsController.h"
#include "game/auction/CountdownTimer.h"
#include "game/locks/LockPlayerCell.h"
#include "game/profile/SoundReference.h"
#include "game/protocol/CommandMessage.h"
#include "game/protocol/GameRoom.h"
#include "game/protocol/LockState.h"
#include "game/protocol/PlayerState.h"
#include "game/protocol/RoomReference.h"

#include <string>

namespace Korvadel {

// Shows a locked player the lockout and ends its action after a wait. Activation reports the lock
// to analytics, starts watching the match state and calls SetupPopup, which fills the cells and
// starts both the visible timer and the waiting coroutine. The popup leaves either when that wait
// ends or earlier, when the turn state is no longer "ACTION". Both ways go through Hide, whose
// _hiding flag also tells the coroutine that nothing should be sent any more.
void BlockedPopup::OnEnable() {
    analyticsController = &Networking::AnalyticsController::Get();
    analyticsController->OnPlayerLocked();
    if (animator != nullptr) {
        animator->SetTrigger(Show);
    }
    if (roomReference != nullptr && roomReference->room != nullptr) {
        _matchSubscription = roomReference->room->State().matchState.OnChange.Subscribe(
            [this](net::schema::ChangeList changes) { OnMatchStateChanged(changes); });
    }
    SetupPopup();
    if (soundReference != nullptr) {
        soundReference->PlaySound("block");
    }
}

void BlockedPopup::OnDisable() {
    _matchSubscription.Unsubscribe();
}

void BlockedPopup::OnMatchStateChanged(net::schema::ChangeList /*changes*/) {
    if (roomReference != nullptr && roomReference->room != nullptr &&
        roomReference->room->State().matchState.turnState != "ACTION") {
        Hide();
    }
}

std::string BlockedPopup::Locker() const {
    const PlayerState* local = roomReference != nullptr ? roomReference->GetLocalPlayer() : nullptr;
    if (local == nullptr) {
        return {};
    }
    const auto& lockStates = roomReference->room->State().matchState.lockStates;
    for (std::size_t i = 0; i < lockStates.Count(); ++i) {
        const LockState* lock = lockStates.At(i);
        // The local player's own lock is passed over: that player can stand in the same
        // playerOrder and would otherwise be reported as locked out by itself.
        if (lock == nullptr || lock->lockedBy.empty() || lock->lockedBy == local->id) {
            continue;
        }
        for (std::size_t k = 0; k < lock->playerOrder.Count(); ++k) {
            // Being listed anywhere in the order is enough, and the first lock state that matches
            // decides the result.
            if (lock->playerOrder.At(k) == local->id) {
                return lock->lockedBy;
            }
        }
    }
    return {};
}

void BlockedPopup::SetupPopup() {
    std::vector<std::string> locked;
    const std::string locker = Locker();
    if (lockedCaption != nullptr) {
        lockedCaption->text = locker.empty() ? "LOCKED THIS TURN" : "LOCKED OUT BY";
    }
    // A known locker is shown alone. Otherwise the cells list every player flagged as locked, in
    // the order of the room's map, which can include the local player.
    if (!locker.empty()) {
        locked.push_back(locker);
    } else if (roomReference != nullptr && roomReference->room != nullptr) {
        const auto& players = roomReference->room->State().players;
        for (std::size_t i = 0; i < players.Count(); ++i) {
            if (players.At(i)->locked) {
                locked.push_back(players.At(i)->id);
            }
        }
    }
    // Players beyond the number of cells are not shown, and cells beyond the number of players are
    // switched off.
    for (std::size_t k = 0; k < lockedPlayerCells.size(); ++k) {
        LockPlayerCell* cell = lockedPlayerCells[k];
        if (k < locked.size()) {
            cell->gameObject()->SetActive(true);
            cell->SetupPlayer(locked[k]);
        } else {
            cell->gameObject()->SetActive(false);
        }
    }
    if (timer != nullptr) {
        timer->SetTimer(blockDelay);
    }
    // Each call of SetupPopup starts another wait, so it should run once per popup; OnEnable
    // already does this.
    StartCoroutine(WaitAndSetActionReady());
}

// Everything is read again after the wait, because the phase, the room or the local action may
// have changed in the meantime.
engine::Coroutine BlockedPopup::WaitAndSetActionReady() {
    co_await engine::WaitForSeconds{blockDelay};
    const PlayerState* local = roomReference != nullptr ? roomReference->GetLocalPlayer() : nullptr;
    const bool inAction = roomReference != nullptr && roomReference->room != nullptr &&
                          roomReference->room->State().matchState.turnState == "ACTION";
    // With the default delays, a phase ending at 3.8 seconds destroys the popup at 4.3, so this
    // code can still wake at 4.0; _hiding then stops the command.
    if (_hiding || !inAction || local == nullptr || local->actionEnded) {
        engine::Log::Info("BlockedPopup: the action is over already, nothing to end");
    } else {
        roomReference->room->Submit(CommandMessage("end_action"));
    }
    // Runs whether or not the command was sent, and does nothing if the popup is already leaving.
    Hide();
}

void BlockedPopup::Hide() {
    if (_hiding) {
        return;
    }
    _hiding = true;
    if (animator != nullptr) {
        animator->SetTrigger(Exit);
    }
    engine::Destroy(gameObject(), destroyDelay);
}

} // namespace Korvadel
