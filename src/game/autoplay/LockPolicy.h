// LockPolicy: autoplay's answer to a lock offer: now and then it locks when the leader among its rivals
// is one of the players the lock would stop, otherwise it passes.
#pragma once

#include <string>
#include <vector>

class GlobalState;

namespace Korvadel {

class LockPolicy {
public:
    float leaderLockChance = 0.6f; // how often a lock that stops the leader is taken

    // The leader is the rival (any player but `localId`) with the most money, the first of the
    // `players` map among equals. True to lock: the leader is among `stopped` and the engine's
    // generator (seeded by --seed) rolls below the chance; it rolls only then.
    bool ShouldLock(const GlobalState& state, const std::string& localId,
                    const std::vector<std::string>& stopped) const;
};

} // namespace Korvadel
