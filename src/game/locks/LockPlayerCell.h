// LockPlayerCell: one player in the lock popups and the gas station popup: avatar, name and gas.
#pragma once

#include "engine/Component.h"

#include <string>
#include <string_view>

namespace Korvadel::Scripts::Networking {
struct RoomReference;
} // namespace Korvadel::Scripts::Networking

namespace Korvadel::Lobby {
struct AvatarList;
} // namespace Korvadel::Lobby

namespace engine {
class Image;
class Label;
} // namespace engine

namespace Korvadel {

class LockPlayerCell : public engine::Component {
public:
    Scripts::Networking::RoomReference* roomReference = nullptr;
    engine::Image* playerAvatar = nullptr;
    const Lobby::AvatarList* avatarList = nullptr;
    engine::Label* playerNameText = nullptr;
    engine::Label* gasText = nullptr;

    // Shows the player under `playerId` in the room's `players`: its avatar picture, name and gas ("{0}").
    // A player the room does not hold is logged and leaves the cell empty.
    void SetupPlayer(const std::string& playerId);
    // The player shown last (empty before the first SetupPlayer or after a failed one).
    std::string_view PlayerId() const { return _playerId; }

private:
    std::string _playerId;
};

} // namespace Korvadel
