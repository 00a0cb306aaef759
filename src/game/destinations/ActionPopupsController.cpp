// ActionPopupsController: the choice of the action popup and its creation.
#include "game/destinations/ActionPopupsController.h"

#include "engine/GameObject.h"
#include "game/players/LocalPlayerController.h"
#include "game/protocol/PlayerState.h"
#include "game/protocol/RoomReference.h"

#include <string_view>

namespace Korvadel {

// Picks one popup template from the local player's record and creates it under this object. Start
// looks the record up in the room; until Start or Connect has supplied one, OpenActionPopup opens
// nothing. The record is read afresh at each call, so the choice follows its current values.
void ActionPopupsController::Start() {
    if (RoomReference != nullptr) {
        // A failed lookup leaves playerState as it was, so a record set earlier through Connect is
        // kept.
        if (PlayerState* local = RoomReference->GetPlayerFromClientId(RoomReference->ClientId())) {
            playerState = local;
        }
    }
}

engine::GameObject* ActionPopupsController::OpenActionPopup() {
    if (playerState == nullptr) {
        return nullptr;
    }
    // A spectator watches the followed player's action on the map; the auction shows as it happens
    // (unless that player was locked out of it: "you are locked out" is not the spectator's news).
    if (RoomReference != nullptr && RoomReference->spectating &&
        (playerState->action != "AUCTION" || playerState->locked)) {
        return nullptr;
    }
    if (playerState->locked) {
        return InstantiatePopup(lockedPopup);
    }
    auto* localPlayer = engine::FindObjectOfType<LocalPlayerController>();
    const std::string_view action = playerState->action;
    const engine::Template* chosen = nullptr;
    bool lockDrawer = false;
    if (action == "DUMPSTER") {
        chosen = &actionDumpsterPopup;
        lockDrawer = true;
    } else if (action == "GAS_STATION") {
        chosen = &actionGasPopup;
    } else if (action == "SPECIALIST") {
        chosen = &actionSpecialistPopup;
    } else if (action == "BUYER") {
        chosen = &actionBuyerPopup;
    } else if (action == "AUCTION") {
        chosen = &actionAuctionPopup;
        lockDrawer = true;
    } else {
        return nullptr;
    }
    if (lockDrawer && localPlayer != nullptr) {
        localPlayer->isInventoryLocked = true;
    }
    return InstantiatePopup(*chosen);
}

engine::GameObject* ActionPopupsController::InstantiatePopup(const engine::Template& popupTemplate) {
    if (!popupTemplate.build) {
        return nullptr;
    }
    engine::GameObject* popup = engine::Instantiate(popupTemplate, gameObject());
    if (popup != nullptr) {
        popup->SetActive(true);
    }
    return popup;
}

} // namespace Korvadel
