// BidAmountArgs: the argument record of the "bid" command.
#pragma once

#include <cstdint>

// Sent as the map {"value": value}.
struct BidAmountArgs {
    std::int32_t value = 0; // the chosen bid
};
