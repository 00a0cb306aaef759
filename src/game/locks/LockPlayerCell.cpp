// LockPlayerCell: filling the cell from the player's record.
#include "game/locks/LockPlayerCell.h"

#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "game/profile/AvatarList.h"
#include "game/protocol/GameRoom.h"
#include "game/protocol/RoomReference.h"

#include <fmt/format.h>

namespace Korvadel {

// Fills the cell's widgets from the room's record of one player. The stored id is cleared first
// and set again only once a record is found, so PlayerId() tells a filled cell from a failed
// lookup. Widgets that are not assigned are skipped one by one, so a cell may show only part of
// the player.
void LockPlayerCell::SetupPlayer(const std::string& playerId) {
    _playerId.clear();
    const PlayerState* player = roomReference != nullptr && roomReference->room != nullptr
                                    ? roomReference->room->State().players.Get(playerId)
                                    : nullptr;
    if (player == nullptr) {
        engine::Log::Error("LockPlayerCell: no player \"{0}\" in the room", playerId);
        if (playerNameText != nullptr) {
            playerNameText->text.clear();
        }
        if (gasText != nullptr) {
            gasText->text.clear();
        }
        return;
    }
    _playerId = playerId;
    // The record holds only an avatar key; the list turns it into the picture to load, so both
    // pointers are needed.
    if (playerAvatar != nullptr && avatarList != nullptr) {
        playerAvatar->sprite =
            engine::Resources::LoadSprite(avatarList->GetAvatar(player->avatar).avatarImage);
    }
    if (playerNameText != nullptr) {
        playerNameText->text = player->name;
    }
    if (gasText != nullptr) {
        gasText->text = fmt::format("{0}", player->gas);
    }
}

} // namespace Korvadel
