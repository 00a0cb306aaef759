// ItemListArgs: the argument record of the "discard_items" command.
#pragma once

#include <msgpack.hpp>
#include <string>
#include <vector>

struct ItemListArgs {
    std::vector<std::string> items; // one item id per item, repeated ids included

    // Packs as the map {"items": [ids...]}.
    template <typename Packer>
    void msgpack_pack(Packer& packer) const {
        packer.pack_map(1);
        packer.pack_str(5);
        packer.pack_str_body("items", 5);
        packer.pack(items);
    }
};
