// MatchmakingPopup: covers the game scene from its arrival until the match plays, showing the local
// player and each opponent as they join.
#pragma once

#include "engine/Component.h"
#include "game/protocol/GameEvent.h"
#include "net/schema/Record.h"
#include "net/schema/Signal.h"

#include <vector>

class PlayerState;

namespace Korvadel::Scripts::Networking {
struct RoomReference;
} // namespace Korvadel::Scripts::Networking

namespace engine {
class Animator;
}

namespace Korvadel {
class PlayerInfoUIElement;
}

namespace Korvadel::Scripts::NotificationSystem {
class GameEventListener;
}

namespace Korvadel::Networking {

// Triggers: "Show", "SecondPlayer", "ThirdPlayer", "Exit". The join sound ("gameplay_earn_item") is not
// played yet: the sound reference does not exist yet.
class MatchmakingPopup : public engine::Component {
public:
    Scripts::Networking::RoomReference* roomReference = nullptr;
    engine::Animator* animator = nullptr;                                // looked up on its own object
    Scripts::NotificationSystem::GameEvent* enterPlayingEvent = nullptr; // the Playing state event
    PlayerInfoUIElement* localPlayerElement = nullptr;
    std::vector<PlayerInfoUIElement*> remotePlayersElements; // first and second opponent
    float destroyDelay = 0.5f;                               // seconds from "Exit" to removal

    // A player was added to the room's players.
    void OnAddPlayers(PlayerState& added);
    // The match plays: "Exit", then the popup goes destroyDelay seconds later.
    void OnEnterPlayingState();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    Scripts::NotificationSystem::GameEventListener* _playingListener = nullptr;
    net::schema::Subscription _playersSubscription;
};

} // namespace Korvadel::Networking
