// ItemConfig: one item of the configuration's "items" catalogue.
#pragma once

#include "game/protocol/JsonReader.h"

#include <string>

namespace Korvadel::Scripts::Networking {

struct ItemConfig {
    ItemConfig() = default;
    explicit ItemConfig(const Json& node);

    std::string id;       // "id"
    float value = 0.0f;   // "price" (the key differs from the field): base price of the item
    std::string category; // "category": category id
    std::string name;     // "name": display name
    std::string archive;  // "archive": picture name, loaded from "Items/" + archive
};

} // namespace Korvadel::Scripts::Networking
