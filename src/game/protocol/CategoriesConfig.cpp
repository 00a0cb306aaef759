// CategoriesConfig: reading one category object.
#include "game/protocol/CategoriesConfig.h"

namespace Korvadel::Scripts::Networking {

CategoriesConfig::CategoriesConfig(const Json& node)
    : id(JsonReader::AsText(JsonReader::Member(node, "id"))) {}

} // namespace Korvadel::Scripts::Networking
