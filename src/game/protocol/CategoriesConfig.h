// CategoriesConfig: one category of the configuration's "categories" catalogue.
#pragma once

#include "game/protocol/JsonReader.h"

#include <string>

namespace Korvadel::Scripts::Networking {

struct CategoriesConfig {
    CategoriesConfig() = default;
    explicit CategoriesConfig(const Json& node);

    std::string id; // "id"
};

} // namespace Korvadel::Scripts::Networking
