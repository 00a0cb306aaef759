// WaitingPlayersStatus: the waiting overlay's list of the players and where each one is in the turn,
// so a player who has acted sees who the match still waits for.
#pragma once

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Label.h"
#include "net/schema/Record.h"
#include "net/schema/Signal.h"

#include <string>
#include <string_view>
#include <vector>

class GlobalState;
class PlayerState;

namespace Korvadel::Scripts::Networking {
struct RoomReference;
} // namespace Korvadel::Scripts::Networking

namespace engine {
class GameObject;
class Label;
} // namespace engine

namespace Korvadel {

// Rows in map order; a row past the number of players is hidden. Followed while the overlay is active.
class WaitingPlayersStatus : public engine::Component {
public:
    struct Row {
        engine::GameObject* root = nullptr;
        engine::Label* name = nullptr;
        engine::Label* status = nullptr;
    };

    Scripts::Networking::RoomReference* roomReference = nullptr;
    std::vector<Row> rows;
    // Optional: what the overlay waits for; once nobody is still acting it says the turn goes on.
    engine::Label* title = nullptr;
    engine::Color actingColour{255, 255, 255, 255}; // the status of a player the match waits for
    engine::Color doneColour{160, 160, 160, 255};   // the status of one that has chosen or acted

    // What a player is doing: before the action phase "CHOOSING" until it has a destination, then
    // "READY"; in the action phase "ACTING" until its action has ended, then "DONE".
    static std::string StatusOf(const PlayerState& player, const std::string& turnState);
    // True when the status is one the match still waits for.
    static bool StillActing(const std::string& status);
    // The overlay's title, what the match waits for: in the lock round the player who may lock a place
    // now ("Bo may lock the dumpster", "You may lock ..."), else whether anyone is still choosing or
    // acting ("Waiting for the other players", "Everyone is ready", "Everyone is done").
    static std::string TitleFor(const GlobalState& state, std::string_view ownClientId);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Refresh();

    std::vector<net::schema::Subscription> _subscriptions;
    net::schema::Subscription _frames;
};

} // namespace Korvadel
