// DumpsterPopup: opening, confirmation and the end of the action phase.
#include "game/destinations/DumpsterPopup.h"

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "game/auction/CountdownTimer.h"
#include "game/auction/DiscardInterface.h"
#include "game/inventory/ItemCellButton.h"
#include "game/inventory/ItemCellsGroup.h"
#include "game/match/PhaseClock.h"
#include "game/match/RefusalWatch.h"
#include "game/players/LocalPlayerController.h"
#include "game/profile/SoundReference.h"
#include "game/protocol/CommandMessage.h"
#include "game/protocol/GameRoom.h"
#include "game/protocol/PlayerState.h"
#include "game/protocol/RoomReference.h"

#include <exception>

namespace Korvadel {

void DumpsterPopup::OnEnable() {
    // The inventory cells are emptied while the find is shown; the next decision phase or the discard
    // view fills them again.
    auto* cells = engine::FindObjectOfType<ItemCellsGroup>();
    if (cells == nullptr) {
        cells = gameObject()->GetComponentInChildren<ItemCellsGroup>(true);
    }
    if (cells != nullptr) {
        cells->Reset();
    }
    if (soundReference != nullptr) {
        soundReference->PlaySound("gameplay_earn_item");
    }
    if (animator != nullptr) {
        animator->SetTrigger(Show);
    }
    _playerState =
        roomReference != nullptr ? roomReference->GetPlayerFromClientId(roomReference->ClientId()) : nullptr;
    if (_playerState == nullptr) {
        engine::Log::Error("DumpsterPopup: the local player is not in the room");
    } else if (newItem != nullptr) {
        // A find the configuration does not know must not leave the player behind a popup that can
        // neither be confirmed nor close: the cell's own diagnostic is logged, the cell stays empty and
        // the visit goes on.
        try {
            newItem->SetupItem(_playerState->lastDumpsterItem);
        } catch (const std::exception& error) {
            engine::Log::Error("DumpsterPopup: cannot show the item \"{0}\": {1}",
                               _playerState->lastDumpsterItem, error.what());
            newItem->ClearItem();
        }
    }
    if (roomReference != nullptr && roomReference->room != nullptr) {
        _matchSubscription = roomReference->room->State().matchState.OnChange.Subscribe(
            [this](net::schema::ChangeList changes) { MatchStateOnOnChange(changes); });
    }
    if (confirmButton != nullptr) {
        confirmButton->gameObject()->SetActive(true);
    }
    if (roomReference != nullptr) {
        const auto& parameters = roomReference->ServerGameConfig.gameParameters;
        _itemLimit = parameters.itemLimit;
        if (timer != nullptr) {
            timer->SetTimer(PhaseClock::SecondsLeftOr(
                &PhaseClock::Action, static_cast<float>(parameters.actionTimeout) / 1000.0f));
        }
    }
    if (auto* localPlayer = engine::FindObjectOfType<LocalPlayerController>()) {
        localPlayer->isInventoryLocked = true;
    }
}

void DumpsterPopup::OnDisable() {
    _matchSubscription.Unsubscribe();
}

std::int32_t DumpsterPopup::CountItems() const {
    std::int32_t count = 0;
    if (_playerState != nullptr) {
        for (std::size_t i = 0; i < _playerState->items.Count(); ++i) {
            count += _playerState->items.At(i);
        }
    }
    return count;
}

void DumpsterPopup::OnConfirmButton() {
    const std::int32_t count = CountItems();
    if (count > _itemLimit) {
        if (auto* discard = engine::FindObjectOfType<DiscardInterface>()) {
            discard->SetupDumpsterDiscard();
        } else {
            // Without a discard view the action still ends; the server drops the cheapest surplus at
            // the end of the turn.
            engine::Log::Error("DumpsterPopup: {0} items over the limit of {1} and no discard view", count,
                               _itemLimit);
            Send("end_action");
        }
    } else if (!RefusalWatch::TooLateToAct(roomReference, "end_action")) {
        Send("end_action");
    }
    ClosePopup();
}

void DumpsterPopup::ClosePopup() {
    gameObject()->SetActive(false);
}

void DumpsterPopup::MatchStateOnOnChange(net::schema::ChangeList changes) {
    for (const net::schema::Change& change : changes) {
        if (change.field == "turnState" && change.value.AsText() != "ACTION") {
            ClosePopup();
            return;
        }
    }
}

void DumpsterPopup::Send(const char* command) {
    if (roomReference == nullptr || roomReference->room == nullptr) {
        engine::Log::Error("Cannot send \"{0}\": no room is joined", command);
        return;
    }
    roomReference->room->Submit(CommandMessage(command));
}

} // namespace Korvadel
