// LockPopupsController: watching the lock states, the offer and the server's verdict on the answer.
#include "game/locks/LockPopupsController.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "game/destinations/LocationButton.h"
#include "game/locks/BlockPopup.h"
#include "game/protocol/CommandMessage.h"
#include "game/protocol/GameRoom.h"
#include "game/protocol/RoomReference.h"

#include <algorithm>
#include <fmt/format.h>

namespace Korvadel {

// Follows the match's lock states, offers the local player each decision that falls to it, and
// checks whether the answer was taken. Each added state is watched for changes; when lockingIndex
// points at the local player, OfferLockIfHasToken opens a BlockPopup or, without a token, answers
// "no_lock" at once. Answers sent wait in _pending until the index moves on or the lock phase
// ends, and a refusal is then shown at the player's place. _watched, _pending and _offeredState
// hold plain pointers to lock states, so Forget has to clear them when a state is removed.
void LockPopupsController::OnEnable() {
    if (roomReference == nullptr || roomReference->room == nullptr) {
        engine::Log::Error("LockPopupsController: no room is joined");
        return;
    }
    if (const PlayerState* local = roomReference->GetLocalPlayer()) {
        // Without a local player the id may stay empty, and IsLocalLock then matches nothing.
        _localPlayerId = local->id;
    }
    MatchState& match = roomReference->room->State().matchState;
    _addSubscription = match.lockStates.OnAdd.Subscribe(
        [this](const std::string& key, LockState& lockState) { OnAddLockState(key, lockState); });
    _removeSubscription = match.lockStates.OnRemove.Subscribe(
        [this](const std::string&, LockState& lockState) { Forget(lockState); });
    _matchSubscription =
        match.OnChange.Subscribe([this](net::schema::ChangeList changes) { OnMatchStateChanged(changes); });
}

void LockPopupsController::OnDisable() {
    // The lock states already watched stay watched: a decision can still fall to the local player.
    _addSubscription.Unsubscribe();
}

void LockPopupsController::OnDestroy() {
    // These handlers capture this controller, so they must not outlive it.
    _watched.clear();
    _removeSubscription.Unsubscribe();
    _matchSubscription.Unsubscribe();
}

void LockPopupsController::OnAddLockState(const std::string& /*key*/, LockState& lockState) {
    // Watched in every case: a later lockingIndex may make this or another lock state the local
    // player's, and it carries the verdict on the local answer.
    Watched watched;
    watched.lockState = &lockState;
    // The state is captured by reference, which holds only while the record exists; Forget drops
    // this entry on removal. The verdict on the previous answer is settled first, before the new
    // index can lead to another offer.
    watched.subscription = lockState.OnChange.Subscribe([this, &lockState](net::schema::ChangeList changes) {
        CheckVerdict(lockState);
        LockStateOnChange(changes);
    });
    _watched.push_back(std::move(watched));
    // The first decision may already be the local player's when the state arrives, with no change
    // of lockingIndex to announce it.
    if (IsLocalLock(lockState)) {
        OfferLockIfHasToken(lockState);
    }
}

void LockPopupsController::LockStateOnChange(net::schema::ChangeList changes) {
    if (roomReference == nullptr || roomReference->room == nullptr) {
        return;
    }
    for (const net::schema::Change& change : changes) {
        if (change.field != "lockingIndex") {
            continue;
        }
        const auto& lockStates = roomReference->room->State().matchState.lockStates;
        // Searches all lock states, not just the one that changed, and offers only the first that
        // is the local player's to decide.
        for (std::size_t i = 0; i < lockStates.Count(); ++i) {
            LockState* lockState = lockStates.At(i);
            if (IsLocalLock(*lockState)) {
                OfferLockIfHasToken(*lockState);
                break;
            }
        }
    }
}

bool LockPopupsController::IsLocalLock(const LockState& lockState) const {
    // Positions are stored as decimal text, so lockingIndex 2 looks up key "2". The check for an
    // empty id keeps an unknown local player from matching an empty entry.
    return !_localPlayerId.empty() &&
           lockState.playerOrder.Get(fmt::format("{0}", lockState.lockingIndex)) == _localPlayerId;
}

void LockPopupsController::OfferLockIfHasToken(LockState& lockState) {
    // The same decision can be reached repeatedly, since a change in any lock state starts a new
    // search. State and position together identify it, so a later turn in the same state is still
    // offered.
    if (&lockState == _offeredState && lockState.lockingIndex == _offeredPosition) {
        return; // this decision is offered already
    }
    if (roomReference != nullptr && roomReference->spectating) {
        return; // the followed player decides; a spectator sees the lock on the map
    }
    if (BlockPopup::Opponents(lockState).empty()) {
        // The last of the order has nobody to lock; the server does not wait for its answer.
        engine::Log::Info("Lock round: nobody comes after the local player, nothing to decide");
        return;
    }
    // Recorded before the popup opens or the command goes out, so a notification arriving in
    // between does not offer the decision twice.
    _offeredState = &lockState;
    _offeredPosition = lockState.lockingIndex;
    const PlayerState* local = roomReference != nullptr && roomReference->room != nullptr
                                   ? roomReference->room->State().players.Get(_localPlayerId)
                                   : nullptr;
    if (local != nullptr && local->lockTokens > 0) {
        InstantiatePopup(lockState);
        return;
    }
    // With no token there is nothing to choose, so the answer goes out without a popup and is
    // tracked like a pressed one.
    Send("no_lock");
    Answered(lockState, "no_lock");
}

engine::GameObject* LockPopupsController::InstantiatePopup(LockState& lockState) {
    if (!blockPopupTemplate.build) {
        engine::Log::Error("LockPopupsController: no lock offer popup in the scene");
        return nullptr;
    }
    engine::GameObject* popup = engine::Instantiate(blockPopupTemplate, gameObject());
    if (popup == nullptr) {
        return nullptr;
    }
    if (auto* offer = popup->GetComponent<BlockPopup>()) {
        // Setup and the listener come before activation: BlockPopup subscribes to its lock state
        // in OnEnable and needs the pointer stored by then.
        offer->SetupBlockPopup(lockState);
        const LockState* answered = &lockState;
        offer->onAnswered.AddListener(
            [this, answered](const std::string& command) { Answered(*answered, command); });
    }
    popup->SetActive(true);
    return popup;
}

void LockPopupsController::Answered(const LockState& lockState, std::string command) {
    // Keeps the index as it stands at the answer; CheckVerdict treats any other value as the
    // server having moved on.
    _pending.push_back({&lockState, lockState.lockingIndex, std::move(command)});
}

void LockPopupsController::CheckVerdict(const LockState& lockState) {
    for (auto it = _pending.begin(); it != _pending.end();) {
        // An unchanged index means the decision is still open, so the answer keeps waiting. For
        // example, an answer given at position 1 stays while lockingIndex is 1 and is judged once
        // it becomes 2.
        if (it->lockState != &lockState || lockState.lockingIndex == it->position) {
            ++it;
            continue;
        }
        // The lock state moved on from the local player's position.
        if (it->command == "lock" && lockState.lockedBy != _localPlayerId) {
            engine::Log::Error("The server did not take \"lock\": the lock round went on without it");
            ShowNotTaken();
        }
        it = _pending.erase(it);
    }
}

void LockPopupsController::OnMatchStateChanged(net::schema::ChangeList changes) {
    for (const net::schema::Change& change : changes) {
        // Answers still pending when the phase leaves "LOCK" never saw their index move, so both
        // commands count as not taken. Each is logged, but the notice is shown once.
        if (change.field == "turnState" && change.value.AsText() != "LOCK" && !_pending.empty()) {
            for (const Pending& pending : _pending) {
                engine::Log::Error("The server did not take \"{0}\": the lock phase ended first",
                                   pending.command);
            }
            ShowNotTaken();
            _pending.clear();
        }
    }
}

void LockPopupsController::ShowNotTaken() const {
    const PlayerState* local = roomReference != nullptr && roomReference->room != nullptr
                                   ? roomReference->room->State().players.Get(_localPlayerId)
                                   : nullptr;
    // The notice appears at the location of the player's current action; without a player or a
    // matching button nothing is shown.
    if (LocationButton* place = local != nullptr ? LocationButton::Find(local->action) : nullptr) {
        place->ShowRefusal(LocationButton::NotTakenText);
    }
}

void LockPopupsController::Forget(const LockState& lockState) {
    std::erase_if(_watched, [&](const Watched& watched) { return watched.lockState == &lockState; });
    std::erase_if(_pending, [&](const Pending& pending) { return pending.lockState == &lockState; });
    // Resetting the offer matters because a new lock state could be created at the same address
    // with the same index, and its decision would then pass for one already offered.
    if (_offeredState == &lockState) {
        _offeredState = nullptr;
        _offeredPosition = -1;
    }
}

void LockPopupsController::Send(const char* command) {
    if (roomReference == nullptr || roomReference->room == nullptr) {
        engine::Log::Error("Cannot send \"{0}\": no room is joined", command);
        return;
    }
    roomReference->room->Submit(CommandMessage(command));
}

} // namespace Korvadel
