// MatchmakingPopup: covers the game scene from its arrival until the match plays, showing the local
// player and each opponent as they join.
#pragma once

#include "engine/Component.h"
#include "game/protocol/GameEvent.h"
#include "net/schema/Record.h"
#include "net/schema/Signal.h"

#include <string>
#include <vector>

class PlayerState;

namespace Korvadel::Scripts::Networking {
struct RoomReference;
} // namespace Korvadel::Scripts::Networking

namespace engine {
class Animator;
class Label;
} // namespace engine

namespace Korvadel {
class PlayerInfoUIElement;
struct SoundReference;
} // namespace Korvadel

namespace Korvadel::Scripts::NotificationSystem {
class GameEventListener;
}

namespace Korvadel::Networking {

// Triggers: "Show", "SecondPlayer" (the first opponent's row comes in), "ThirdPlayer" (the second's),
// "Exit". Rows of seats nobody has taken show as waiting (PlayerInfoUIElement's empty seat). The join
// sound plays when the popup starts and when the second and the third player arrive.
class MatchmakingPopup : public engine::Component {
public:
    Scripts::Networking::RoomReference* roomReference = nullptr;
    engine::Animator* animator = nullptr;                                // looked up on its own object
    Scripts::NotificationSystem::GameEvent* enterPlayingEvent = nullptr; // the Playing state event
    PlayerInfoUIElement* localPlayerElement = nullptr;
    std::vector<PlayerInfoUIElement*> remotePlayersElements; // first and second opponent
    float destroyDelay = 0.5f;                               // seconds from "Exit" to removal
    SoundReference* soundReference = nullptr;                // optional
    engine::Label* titleText = nullptr; // optional: "Waiting for players", or "Every seat is taken"
    engine::Label* hintText = nullptr;  // optional: how many seats are still to fill

    // A player was added to the room's players.
    void OnAddPlayers(PlayerState& added);
    // A player left before the match began: the opponents behind it move up a row, the freed seat waits.
    void OnRemovePlayers(const PlayerState& removed);
    // The match plays: "Exit", then the popup goes destroyDelay seconds later.
    void OnEnterPlayingState();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void PlayJoinSound() const;
    // The title and the hint for `taken` seats of the configured number.
    void ShowSeats(std::size_t taken);

    // The added player's place among the opponents in map order; -1 for the local player.
    int OpponentIndexOf(const PlayerState& player) const;

    std::string _playerJoinSoundString; // set at start: "gameplay_earn_item"
    Scripts::NotificationSystem::GameEventListener* _playingListener = nullptr;
    net::schema::Subscription _playersSubscription;
    net::schema::Subscription _removalSubscription;
};

} // namespace Korvadel::Networking
