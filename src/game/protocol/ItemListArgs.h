// ItemListArgs: the argument record of the "discard_items" command.
#pragma once

#include <string>
#include <vector>

// Sent as the map {"items": [ids...]}.
struct ItemListArgs {
    std::vector<std::string> items; // one item id per item, repeated ids included
};
