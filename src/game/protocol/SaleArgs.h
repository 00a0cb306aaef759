// SaleArgs: the argument record of the "sell_items" command.
#pragma once

#include <msgpack.hpp>
#include <string>
#include <vector>

struct SaleArgs {
    std::string buyerId;            // the chosen buyer
    std::vector<std::string> items; // item ids in the buyer's slots, in slot order

    // Packs as the map {"buyerId": buyerId, "items": [ids...]}.
    template <typename Packer>
    void msgpack_pack(Packer& packer) const {
        packer.pack_map(2);
        packer.pack_str(7);
        packer.pack_str_body("buyerId", 7);
        packer.pack(buyerId);
        packer.pack_str(5);
        packer.pack_str_body("items", 5);
        packer.pack(items);
    }
};
