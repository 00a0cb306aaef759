// TurnEndPopup: filling and animating the summary between two turns.
#include "game/players/TurnEndPopup.h"

#include "game/protocol/GameRoom.h"
#include "game/protocol/RoomReference.h"

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "game/players/LocalPlayerController.h"
#include "game/players/TurnItem.h"
#include "game/profile/SoundReference.h"

#include <algorithm>
#include <fmt/format.h>

namespace Korvadel {

void TurnEndPopup::Start() {
    animator = GetComponent<engine::Animator>();
    if (animator != nullptr) {
        animator->SetTrigger("Show");
    }
    if (soundReference != nullptr) {
        soundReference->PlaySound("ranking_item_collect");
    }
    std::int32_t n = 0;
    if (roomReference != nullptr && roomReference->room != nullptr) {
        n = roomReference->room->State().matchState.turnNumber;
    }
    if (turnNumber != nullptr) {
        turnNumber->text = fmt::format("{0}", n);
    }
    SetupAuctionItems();
    SetupScroll(n);
    if (localPlayerHud != nullptr && roomReference != nullptr) {
        localPlayerHud->Connect(roomReference->GetLocalPlayer(), roomReference);
    }
}

void TurnEndPopup::SetupAuctionItems() {
    std::reverse(turnItems.begin(), turnItems.end());
    for (TurnItem* item : turnItems) {
        item->DisableAuction();
    }
    if (roomReference == nullptr) {
        return;
    }
    // Turn t has the row at place t - 1, so every t from 1 up to the number of rows has a row (the last
    // turn included).
    for (std::int32_t t : roomReference->ServerGameConfig.gameParameters.auctionTurns) {
        if (t >= 1 && static_cast<std::size_t>(t) <= turnItems.size()) {
            turnItems[static_cast<std::size_t>(t - 1)]->EnableAuction();
        } else {
            engine::Log::Error("Invalid auction turn number {0}", t);
        }
    }
}

void TurnEndPopup::SetupScroll(std::int32_t currentTurn) {
    if (turnScrollRoot == nullptr) {
        return;
    }
    const engine::Vec2 p = turnScrollRoot->transform.anchoredPosition;
    engine::Log::Info("Original Position: ({0:.2f}, {1:.2f})", p.x, p.y);
    const float y1 = p.y - static_cast<float>(turnHeightIncrement * (currentTurn - 2));
    turnScrollRoot->transform.anchoredPosition = {p.x, y1};
    const engine::Vec2 target{p.x, y1 - static_cast<float>(turnHeightIncrement)};
    engine::Log::Info("Target Position: ({0:.2f}, {1:.2f})", target.x, target.y);
    // An interval of 0.5 s, then the move over 1 s with the default easing, without snapping.
    engine::Tween::MoveAnchored(turnScrollRoot, target, 1.0f).SetDelay(0.5f);
}

} // namespace Korvadel
