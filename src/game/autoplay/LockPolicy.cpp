// LockPolicy: finding the leader and the roll.
#include "game/autoplay/LockPolicy.h"

#include "engine/Random.h"
#include "game/protocol/GlobalState.h"

#include <algorithm>

namespace Korvadel {

// Scans the players once for the richest rival, then rolls against leaderLockChance only if that
// rival's id is in the stopped list.
bool LockPolicy::ShouldLock(const GlobalState& state, const std::string& localId,
                            const std::vector<std::string>& stopped) const {
    const PlayerState* leader = nullptr;
    for (std::size_t i = 0; i < state.players.Count(); ++i) {
        const PlayerState* player = state.players.At(i);
        // The strict comparison keeps the first of equals: rivals holding 50, 80 and 80 give the
        // second as leader.
        if (player->id != localId && (leader == nullptr || player->money > leader->money)) {
            leader = player;
        }
    }
    if (leader == nullptr || std::find(stopped.begin(), stopped.end(), leader->id) == stopped.end()) {
        return false;
    }
    return engine::Random::value() < leaderLockChance;
}

} // namespace Korvadel
