// BuyerConfig: one buyer of the configuration's "buyers" catalogue.
#pragma once

#include "game/protocol/JsonReader.h"

#include <string>
#include <vector>

namespace Korvadel::Scripts::Networking {

struct BuyerConfig {
    BuyerConfig() = default;
    explicit BuyerConfig(const Json& node);

    float bonus = 0.0f;                  // "bonus": bonus factor of the buyer's offer
    std::vector<std::string> categories; // "categories": category ids asked for, one item per entry, in order
    std::string name;                    // "name": display name
    std::string asset;                   // "asset": name of the buyer's character pictures
};

} // namespace Korvadel::Scripts::Networking
