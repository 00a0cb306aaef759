// ItemConfig: reading one item object.
#include "game/protocol/ItemConfig.h"

namespace Korvadel::Scripts::Networking {

// Every member goes through JsonReader, so a missing or wrongly typed one becomes 0 or empty text
// instead of an error; a numeric id 12 reads as "12".
ItemConfig::ItemConfig(const Json& node)
    : id(JsonReader::AsText(JsonReader::Member(node, "id"))),
      value(JsonReader::AsFloat(JsonReader::Member(node, "price"))),
      category(JsonReader::AsText(JsonReader::Member(node, "category"))),
      name(JsonReader::AsText(JsonReader::Member(node, "name"))),
      archive(JsonReader::AsText(JsonReader::Member(node, "archive"))) {}

} // namespace Korvadel::Scripts::Networking
