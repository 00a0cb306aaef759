// WireFormat: checks events and user data against the limits and writes them as Measurement Protocol JSON.
#pragma once

#include "analytics/Parameter.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace analytics {

class WireFormat {
public:
    // The event as one JSON object, its parameters in the given order, then `eventId` (when not
    // empty) as the parameter names::ParameterEventId, which counts towards the parameter limit and
    // which the caller's parameters may not name. Returns false and says why in `error` when the event
    // breaks a limit (name, parameter count, parameter names, string lengths, non-finite numbers, text
    // that is not UTF-8).
    static bool EncodeEvent(std::string_view name, std::span<const Parameter> parameters,
                            std::int64_t timestampMicros, std::string_view eventId, std::string& json,
                            std::string& error);
    // {"name":{"value":"v"},...} in key order, or empty for no properties.
    static std::string
    EncodeUserProperties(const std::map<std::string, std::string, std::less<>>& properties);
    // Checks a user property against the limits; false with `error` set when it breaks one.
    static bool CheckUserProperty(std::string_view name, std::string_view value, std::string& error);
    // Checks a user id against the limits.
    static bool CheckUserId(std::string_view userId, std::string& error);

    // The request body for events that share one user id and one set of user properties.
    static std::string RequestBody(std::string_view clientId, std::string_view userId,
                                   std::string_view userProperties, std::span<const std::string> eventJson);

    // Characters (UTF-8 code points) of a text; invalid sequences count one per byte.
    static std::size_t CharacterCount(std::string_view text);
    // Names start with a letter and hold letters, digits and '_' only, at most limits::NameLength.
    static bool IsValidName(std::string_view name, std::size_t maxLength);
};

} // namespace analytics
