// BuyerConfig: reading one buyer object.
#include "game/protocol/BuyerConfig.h"

namespace Korvadel::Scripts::Networking {

// Fills a buyer from one JSON object through JsonReader; the initializers follow the declaration
// order in the header, which is the order they run in.
BuyerConfig::BuyerConfig(const Json& node)
    : bonus(JsonReader::AsFloat(JsonReader::Member(node, "bonus"))),
      categories(JsonReader::AsTextList(JsonReader::Member(node, "categories"))),
      name(JsonReader::AsText(JsonReader::Member(node, "name"))),
      asset(JsonReader::AsText(JsonReader::Member(node, "asset"))) {}

} // namespace Korvadel::Scripts::Networking
