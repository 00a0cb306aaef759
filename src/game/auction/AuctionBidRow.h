// AuctionBidRow: one row of the auction screen's bid list: a bidder's avatar and name, and the bid or a
// hidden amount.
#pragma once

#include "engine/Component.h"

#include <cstdint>
#include <string_view>

namespace engine {
class GameObject;
class Image;
class Label;
} // namespace engine

namespace Korvadel::Scripts::Networking {
struct RoomReference;
} // namespace Korvadel::Scripts::Networking

namespace Korvadel::Lobby {
struct AvatarList;
} // namespace Korvadel::Lobby

namespace Korvadel {

class AuctionBidRow : public engine::Component {
public:
    engine::Label* bidAmount = nullptr;           // "$300", or "?????" while the bid is secret
    engine::GameObject* bidAmountGroup = nullptr; // holds the amount; hidden with it
    engine::GameObject* secretBidGroup = nullptr; // optional: shown instead of the amount while it is secret
    engine::Label* playerName = nullptr;          //
    engine::Image* playerAvatar = nullptr;        //
    Scripts::Networking::RoomReference* roomReference = nullptr;
    const Lobby::AvatarList* avatarList = nullptr; // optional: the avatar is left as it is without it

    // Fills the row for the player under `playerId` in the room's players: its name and avatar, and
    // "${bidValue}" when `displayBidValue`, else "?????" with the amount group hidden. An id the room
    // does not hold leaves the name empty.
    void SetupPlayerBid(std::string_view playerId, bool displayBidValue, std::int32_t bidValue);
};

} // namespace Korvadel
