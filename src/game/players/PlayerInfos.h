// PlayerInfos: what one turn ranking cell shows of a player, taken from its record when the ranking is
// built.
#pragma once

#include <cstdint>
#include <string>

namespace Korvadel {

struct PlayerInfos {
    std::string name;
    std::int32_t money = 0;
    std::int32_t avatar = 0;      // avatar index
    std::string lastLocalization; // the label of the place visited last
    std::int32_t gas = 0;
    bool hasBlock = false;     // holds at least one lock token
    std::int32_t position = 0; // rank from 1, set when the ranking is ordered
};

} // namespace Korvadel
