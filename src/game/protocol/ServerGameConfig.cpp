// ServerGameConfig: parsing the configuration message.
#include "game/protocol/ServerGameConfig.h"

namespace Korvadel::Scripts::Networking {

namespace {

// Turns the configuration text into catalogues and parameters: ParseDocument checks the JSON,
// FromDocument reads its members, and TryParse wraps both for callers that want no
// ConfigParseError. A catalogue node that is not an object leaves its catalogue as it was.
template <class T>
void ReadCatalogue(const Json& node, Catalogue<T>& into) {
    if (!node.is_object()) {
        return;
    }
    for (const auto& [key, value] : node.items()) {
        into.Set(key, T(value));
    }
}

Json ParseDocument(std::string_view text) {
    try {
        Json document = Json::parse(text);
        if (!document.is_object()) {
            // This passes the handler below untouched, since ConfigParseError is not a
            // Json::parse_error. The text "[1]" ends here with "it is array" in the message.
            throw ConfigParseError("the configuration message is JSON but not an object (it is " +
                                   std::string(document.type_name()) + ")");
        }
        return document;
    } catch (const Json::parse_error& e) {
        throw ConfigParseError(std::string("the configuration message is not valid JSON: ") + e.what());
    }
}

} // namespace

ServerGameConfig::ServerGameConfig(std::string_view messageText)
    : ServerGameConfig(FromDocument(ParseDocument(messageText))) {}

ServerGameConfig ServerGameConfig::FromDocument(const Json& document) {
    ServerGameConfig config;
    config.gameParameters = GameParameters(JsonReader::Member(document, "configs"));
    // Must follow the assignment of gameParameters, which replaces the whole object and would wipe
    // these turns; the list sits at the top level of the document, not in "configs".
    config.gameParameters.auctionTurns = JsonReader::AsIntList(JsonReader::Member(document, "auctionTurns"));
    ReadCatalogue(JsonReader::Member(document, "buyers"), config.buyers);
    ReadCatalogue(JsonReader::Member(document, "items"), config.items);
    ReadCatalogue(JsonReader::Member(document, "categories"), config.categories);
    return config;
}

std::optional<ServerGameConfig> ServerGameConfig::TryParse(std::string_view messageText, std::string& error) {
    try {
        return ServerGameConfig(messageText);
    } catch (const ConfigParseError& e) {
        error = e.what();
        return std::nullopt;
    }
}

} // namespace Korvadel::Scripts::Networking
