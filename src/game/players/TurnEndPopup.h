// TurnEndPopup: shown between two turns: the number of the turn, the list of the match's turns with the
// auction turns marked (scrolled to the current one) and a copy of the local player's figure.
#pragma once

#include "engine/Component.h"

#include <cstdint>
#include <vector>

namespace Korvadel::Scripts::Networking {
struct RoomReference;
} // namespace Korvadel::Scripts::Networking

namespace engine {
class Animator;
class GameObject;
class Label;
} // namespace engine

namespace Korvadel {

class LocalPlayerController;
class SoundReference;
class TurnItem;

class TurnEndPopup : public engine::Component {
public:
    engine::Animator* animator = nullptr; // looked up on the popup's object at start
    Scripts::Networking::RoomReference* roomReference = nullptr;
    engine::Label* turnNumber = nullptr;
    engine::GameObject* turnScrollRoot = nullptr; // its anchored position is moved
    std::int32_t turnHeightIncrement = 110;       // layout units of one turn row
    std::vector<TurnItem*> turnItems;             // one row per turn, as laid out (reversed at start)
    LocalPlayerController* localPlayerHud = nullptr;
    // Plays "ranking_item_collect" as the popup opens; unset (the sound table is not part of this build
    // yet), the popup is silent.
    SoundReference* soundReference = nullptr;

    // Reverses turnItems, hides every marker and marks each configured auction turn t that has a row
    // (1 <= t <= the number of rows); any other t logs "Invalid auction turn number {0}".
    void SetupAuctionItems();
    // Jumps the list by currentTurn - 2 rows, then after 0.5 s slides it one more row over 1 s.
    void SetupScroll(std::int32_t currentTurn);

protected:
    void Start() override;
};

} // namespace Korvadel
