// EnemyPlayerController: the figure of one player on the map (the base of LocalPlayerController). For now
// a card with the player's name, money and gas.
#pragma once

#include "engine/Component.h"
#include "net/schema/Record.h"
#include "net/schema/Signal.h"

class PlayerState;

namespace Korvadel::Scripts::Networking {
struct RoomReference;
} // namespace Korvadel::Scripts::Networking

namespace engine {
class Label;
}

namespace Korvadel {

class EnemyPlayerController : public engine::Component {
public:
    engine::Label* nameLabel = nullptr; // optional
    engine::Label* infoLabel = nullptr; // optional: "$money  gas N"

    // Binds the figure to a player's record: shows it now and after every change of the record.
    virtual void Connect(PlayerState* record, Scripts::Networking::RoomReference* roomRef);
    PlayerState* playerState() const { return _playerState; }

protected:
    void OnDisable() override;
    // Writes the labels from the record.
    virtual void Refresh();

    PlayerState* _playerState = nullptr;
    Scripts::Networking::RoomReference* _roomRef = nullptr;

private:
    net::schema::Subscription _recordSubscription;
};

} // namespace Korvadel
