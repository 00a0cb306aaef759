// BidAmountArgs: the argument record of the "bid" command.
#pragma once

#include <cstdint>
#include <msgpack.hpp>

struct BidAmountArgs {
    std::int32_t value = 0; // the chosen bid

    // Packs as the map {"value": value}.
    template <typename Packer>
    void msgpack_pack(Packer& packer) const {
        packer.pack_map(1);
        packer.pack_str(5);
        packer.pack_str_body("value", 5);
        packer.pack(value);
    }
};
