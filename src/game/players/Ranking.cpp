// Ranking: the stable money order.
#include "game/players/Ranking.h"

#include <algorithm>

namespace Korvadel {

// Orders the players by money and derives a player's place from that same order, sorting afresh on
// every call.
std::vector<PlayerState*> Ranking::ByMoneyHighestFirst(const net::schema::MapSchema<PlayerState>& players) {
    std::vector<PlayerState*> ordered = players.Values();
    // Nulls must go before the sort, because the comparison dereferences both pointers.
    std::erase(ordered, nullptr);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const PlayerState* a, const PlayerState* b) { return a->money > b->money; });
    return ordered;
}

int Ranking::PlaceOf(const net::schema::MapSchema<PlayerState>& players, const PlayerState* player) {
    std::vector<PlayerState*> ordered = ByMoneyHighestFirst(players);
    // The match is by address, so a copy of a record with equal values gives 0.
    auto it = std::find(ordered.begin(), ordered.end(), player);
    return it == ordered.end() ? 0 : static_cast<int>(it - ordered.begin()) + 1;
}

} // namespace Korvadel
