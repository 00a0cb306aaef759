// TurnRankingController: the turn ranking panel: one cell per player, ordered by money, rebuilt every
// time the panel becomes active.
#pragma once

#include "engine/Component.h"
#include "game/players/PlayerInfos.h"

#include <string>
#include <vector>

class PlayerState;

namespace Korvadel::Scripts::Networking {
struct RoomReference;
} // namespace Korvadel::Scripts::Networking

namespace engine {
class Animator;
}

namespace Korvadel {

class CarTurnRankingIndicator;
class TurnDoings;

// A snapshot: the cells are filled on activation and not followed afterwards. Trigger "Show".
class TurnRankingController : public engine::Component {
public:
    Scripts::Networking::RoomReference* roomRef = nullptr;
    // Top cell first; at least as many as the match has players (a player past the last cell is left
    // out and logged).
    std::vector<CarTurnRankingIndicator*> ListCarTurnRankingIndicator;
    engine::Animator* animator = nullptr; // looked up on the panel's object on activation

    TurnDoings* turnDoings = nullptr; // what each did in the turn; the scene's, found on activation

    // The map's name of the player's lastPlace: "GAS STATION", "DUMPSTER", "BUYERS", "SPECIALIST",
    // "AUCTION", or the value itself for any other place (empty for none).
    static std::string GetLocalizationString(const PlayerState& player);
    // Every player in map order, ordered by money highest first with a stable sort (equal money keeps
    // the map's order), positions from 1. Each says what it did in the last turn where `doings` knows,
    // else its last place.
    static std::vector<PlayerInfos> Rank(const std::vector<const PlayerState*>& playersInMapOrder,
                                         const TurnDoings* doings = nullptr);

protected:
    void OnEnable() override;
};

} // namespace Korvadel
