// PlayerBidFeedback: filling one bid row.
#include "game/auction/PlayerBidFeedback.h"

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "game/profile/AvatarList.h"
#include "game/profile/MoneyText.h"
#include "game/protocol/GameRoom.h"
#include "game/protocol/PlayerState.h"
#include "game/protocol/RoomReference.h"

namespace Korvadel {

// Fills a bid row in two steps: the amount from the arguments alone, then the name and avatar from
// the player's state in the room. `displayBidValue` picks the formatted amount or the hidden text
// and switches the two groups in opposite directions, so a reused row does not keep the other
// look.
void PlayerBidFeedback::SetupPlayerBid(std::string_view playerId, bool displayBidValue,
                                       std::int32_t bidValue) {
    if (bidAmount != nullptr) {
        bidAmount->text = displayBidValue ? MoneyText::Format(bidValue) : HiddenBidText;
    }
    if (bidAmountGroup != nullptr) {
        bidAmountGroup->SetActive(displayBidValue);
    }
    if (secretBidGroup != nullptr) {
        secretBidGroup->SetActive(!displayBidValue);
    }
    // Tested only after the amount is set, so a row without a room still shows its bid.
    if (roomReference == nullptr || roomReference->room == nullptr) {
        return;
    }
    const PlayerState* player = roomReference->room->State().players.Get(playerId);
    if (player == nullptr) {
        engine::Log::Error("PlayerBidFeedback: no player \"{0}\" in the room", playerId);
        return;
    }
    if (playerName != nullptr) {
        playerName->text = player->name;
    }
    if (playerAvatar != nullptr && avatarList != nullptr) {
        playerAvatar->sprite =
            engine::Resources::LoadSprite(avatarList->GetAvatar(player->avatar).avatarImage);
    }
}

} // namespace Korvadel
