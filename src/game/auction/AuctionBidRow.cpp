// AuctionBidRow: filling one bid row.
#include "game/auction/AuctionBidRow.h"

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Resources.h"
#include "game/profile/AvatarList.h"
#include "game/protocol/GameRoom.h"
#include "game/protocol/GlobalState.h"
#include "game/protocol/PlayerState.h"
#include "game/protocol/RoomReference.h"

#include <fmt/format.h>

namespace Korvadel {

// Fills one row from the arguments and the room's player record. The amount and its two groups
// follow displayBidValue alone, while name and avatar come from a lookup by playerId. Each widget
// is checked for null by itself, so a row with some parts unbound still fills the others.
void AuctionBidRow::SetupPlayerBid(std::string_view playerId, bool displayBidValue, std::int32_t bidValue) {
    if (bidAmount != nullptr) {
        bidAmount->text = displayBidValue ? fmt::format("${0}", bidValue) : "?????";
    }
    if (bidAmountGroup != nullptr) {
        bidAmountGroup->SetActive(displayBidValue);
    }
    if (secretBidGroup != nullptr) {
        secretBidGroup->SetActive(!displayBidValue);
    }
    const PlayerState* player = nullptr;
    if (roomReference != nullptr && roomReference->room != nullptr) {
        player = roomReference->room->State().players.Get(playerId);
    }
    if (playerName != nullptr) {
        playerName->text = player != nullptr ? player->name : "";
    }
    // The sprite is replaced only when there is a record to take the avatar from; otherwise the
    // current image stays.
    if (player != nullptr && playerAvatar != nullptr && avatarList != nullptr) {
        playerAvatar->sprite =
            engine::Resources::LoadSprite(avatarList->GetAvatar(player->avatar).avatarImage);
    }
}

} // namespace Korvadel
