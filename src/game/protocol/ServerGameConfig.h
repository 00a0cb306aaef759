// ServerGameConfig: the game configuration the server sends as one JSON text when a match starts.
#pragma once

#include "game/protocol/BuyerConfig.h"
#include "game/protocol/Catalogue.h"
#include "game/protocol/CategoriesConfig.h"
#include "game/protocol/GameParameters.h"
#include "game/protocol/ItemConfig.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Korvadel::Scripts::Networking {

// Thrown by the text constructor when the message is not JSON at all (or not a JSON object); the
// message names the problem and where it was found.
class ConfigParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ServerGameConfig {
    ServerGameConfig() = default;
    // Parses the message text and reads, in this order, "configs", "auctionTurns", "buyers", "items"
    // and "categories" with the rules of JsonReader. Members are not checked against each other: the
    // configuration is trusted. Throws ConfigParseError when the text is not a JSON object.
    explicit ServerGameConfig(std::string_view messageText);
    // Reads an already parsed document (any JSON value; a non-object has no members).
    static ServerGameConfig FromDocument(const Json& document);

    // The non-throwing form: the configuration, or nothing with `error` set.
    static std::optional<ServerGameConfig> TryParse(std::string_view messageText, std::string& error);

    Catalogue<BuyerConfig> buyers;          // buyer id -> buyer, in document order
    Catalogue<ItemConfig> items;            // item id -> item, in document order
    Catalogue<CategoriesConfig> categories; // category id -> category, in document order
    GameParameters gameParameters;
};

} // namespace Korvadel::Scripts::Networking
