// GasStationPopup: creation, the token look, confirmation and the end of the action phase.
#include "game/destinations/GasStationPopup.h"

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "game/locks/LockPlayerCell.h"
#include "game/match/RefusalWatch.h"
#include "game/profile/SoundReference.h"
#include "game/protocol/CommandMessage.h"
#include "game/protocol/GameRoom.h"
#include "game/protocol/PlayerState.h"
#include "game/protocol/RoomReference.h"

namespace Korvadel {

// Awake gathers what the rest relies on: the match state subscription and the local player's
// record, from which Start picks one of two animator looks. Two paths lead out, the confirm click
// and a turnState change away from ACTION, and both end in Hide. Whichever comes first sets
// _hiding, so the later one neither sends a command nor starts a second exit.
void GasStationPopup::Awake() {
    if (roomReference != nullptr && roomReference->room != nullptr) {
        _matchSubscription = roomReference->room->State().matchState.OnChange.Subscribe(
            [this](net::schema::ChangeList changes) { OnChangeMatchState(changes); });
        playerState = roomReference->GetPlayerFromClientId(roomReference->room->ClientId());
    }
    if (soundReference != nullptr) {
        soundReference->PlaySound("gameplay_gas_full_tank");
    }
    if (playerState == nullptr) {
        engine::Log::Error("GasStationPopup: the local player is not in the room");
        return;
    }
    if (auto* cell = gameObject()->GetComponentInChildren<LockPlayerCell>(true)) {
        cell->SetupPlayer(playerState->id);
    }
}

void GasStationPopup::Start() {
    Show();
}

void GasStationPopup::Show() {
    // A missing record counts as holding no token: lockTokens of 1 triggers BlockOn, while 0 or a
    // null playerState triggers BlockOff.
    if (animator != nullptr) {
        animator->SetTrigger(playerState != nullptr && playerState->lockTokens > 0 ? BlockOn : BlockOff);
    }
}

void GasStationPopup::OnConfirmButton() {
    if (_hiding) {
        return;
    }
    if (roomReference == nullptr || roomReference->room == nullptr) {
        engine::Log::Error("Cannot send \"end_action\": no room is joined");
    } else if (!RefusalWatch::TooLateToAct(roomReference, "end_action")) {
        roomReference->room->Submit(CommandMessage("end_action"));
    }
    // Reached even when nothing was submitted, so a missing room or a late click does not leave
    // the player behind the popup.
    Hide();
}

void GasStationPopup::Hide() {
    if (_hiding) {
        return;
    }
    // Set before the delayed destruction, because clicks and match changes can still arrive during
    // those destroyDelay seconds.
    _hiding = true;
    if (confirmButton != nullptr) {
        confirmButton->interactable = false;
    }
    if (animator != nullptr) {
        animator->SetTrigger(Exit);
    }
    engine::Destroy(gameObject(), destroyDelay);
}

void GasStationPopup::OnChangeMatchState(net::schema::ChangeList changes) {
    for (const net::schema::Change& change : changes) {
        if (change.field == "turnState" && change.value.AsText() != "ACTION") {
            Hide();
            return;
        }
    }
}

} // namespace Korvadel
