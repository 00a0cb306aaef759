// PlayerBidFeedback: one row of the auction screen's bid list: the bidder's name and avatar and the
// amount bid, or "?????" while the amounts are not to be shown.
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

class PlayerBidFeedback : public engine::Component {
public:
    static constexpr const char* HiddenBidText = "?????";

    engine::Label* bidAmount = nullptr;
    engine::GameObject* bidAmountGroup = nullptr; // holds the amount; shown only with the amount
    engine::GameObject* secretBidGroup = nullptr; // optional: shown in its place while the amount is hidden
    engine::Label* playerName = nullptr;
    engine::Image* playerAvatar = nullptr;
    Scripts::Networking::RoomReference* roomReference = nullptr;
    const Lobby::AvatarList* avatarList = nullptr;

    // Fills the row for the player under `playerId` in the room's players. A player the room does not
    // hold (gone since the bid) keeps the amount and leaves name and avatar as they were.
    void SetupPlayerBid(std::string_view playerId, bool displayBidValue, std::int32_t bidValue);
};

} // namespace Korvadel
