// Ranking: players ordered by money with a stable sort over the players map.
#pragma once

#include "game/protocol/PlayerState.h"
#include "net/schema/Record.h"

#include <vector>

namespace Korvadel {

struct Ranking {
    // Highest money first; equal money keeps the map's order (so equal players get distinct places).
    static std::vector<PlayerState*> ByMoneyHighestFirst(const net::schema::MapSchema<PlayerState>& players);
    // The 1-based place of `player` in ByMoneyHighestFirst, or 0 when it is not in the map.
    static int PlaceOf(const net::schema::MapSchema<PlayerState>& players, const PlayerState* player);
};

} // namespace Korvadel
