// SaleArgs: the argument record of the "sell_items" command.
#pragma once

#include <string>
#include <vector>

// Sent as the map {"buyerId": buyerId, "items": [ids...]}.
struct SaleArgs {
    std::string buyerId;            // the chosen buyer
    std::vector<std::string> items; // item ids in the buyer's slots, in slot order
};
