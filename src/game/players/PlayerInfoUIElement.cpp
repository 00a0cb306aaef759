// PlayerInfoUIElement: filling one row.
#include "game/players/PlayerInfoUIElement.h"

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Resources.h"
#include "game/profile/MoneyText.h"
#include "game/protocol/PlayerState.h"

#include <fmt/format.h>

namespace Korvadel {

// Copies one player's state into the widgets of a row and switches the row between its taken and
// free looks. Setup writes the values once and subscribes to nothing, so a later change in the
// state shows only after another call. Clear swaps the seat objects back.
void PlayerInfoUIElement::Setup(const PlayerState& state, std::int32_t position) {
    if (text != nullptr) {
        text->text = state.name;
    }
    if (playerAvatar != nullptr && avatarList != nullptr) {
        playerAvatar->sprite = engine::Resources::LoadSprite(avatarList->GetAvatar(state.avatar).avatarImage);
    }
    if (fuelText != nullptr) {
        fuelText->text = fmt::format("{0}", state.gas);
    }
    if (playerMoney != nullptr) {
        playerMoney->text = MoneyText::Format(state.money);
    }
    if (lockTokenIndicator != nullptr) {
        lockTokenIndicator->SetActive(state.lockTokens > 0);
    }
    if (positionIndicator != nullptr) {
        // No place (0) before the match: the seat shows no rank.
        positionIndicator->text = position > 0 ? fmt::format("#{0}", position) : std::string();
    }
    if (emptySeat != nullptr) {
        emptySeat->SetActive(false);
    }
    if (filledSeat != nullptr) {
        filledSeat->SetActive(true);
    }
}

// Touches only the two seat objects: the last player's name, avatar and numbers stay in their
// widgets until the next Setup overwrites them.
void PlayerInfoUIElement::Clear() {
    if (filledSeat != nullptr) {
        filledSeat->SetActive(false);
    }
    if (emptySeat != nullptr) {
        emptySeat->SetActive(true);
    }
}

} // namespace Korvadel
