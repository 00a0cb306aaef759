// PlayerInfoUIElement: one player's row in the final ranking and the matchmaking popup.
#pragma once

#include "engine/Component.h"
#include "game/profile/AvatarList.h"

#include <cstdint>

class PlayerState;

namespace engine {
class Label;
class Image;
class GameObject;
} // namespace engine

namespace Korvadel {

// Every reference is optional; a missing one is skipped.
class PlayerInfoUIElement : public engine::Component {
public:
    engine::Label* text = nullptr;                    // name
    engine::Image* playerAvatar = nullptr;            // avatarImage of the player's catalogue entry
    engine::Label* fuelText = nullptr;                // gas
    engine::Label* playerMoney = nullptr;             // money
    engine::GameObject* lockTokenIndicator = nullptr; // shown iff lockTokens > 0
    const Lobby::AvatarList* avatarList = nullptr;
    engine::Label* positionIndicator = nullptr; // "#{0}"
    // A row that may stand for a seat nobody has taken yet (the matchmaking popup): `emptySeat` is shown
    // and `filledSeat` hidden until Setup fills the row, and again after Clear.
    engine::GameObject* emptySeat = nullptr;
    engine::GameObject* filledSeat = nullptr;

    // `position` 0: a seat before the match, which has no rank to show.
    void Setup(const PlayerState& state, std::int32_t position);
    // The seat is free again: the player it showed left before the match began.
    void Clear();
};

} // namespace Korvadel
