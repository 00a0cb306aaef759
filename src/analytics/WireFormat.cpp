// WireFormat: limits and JSON of Measurement Protocol requests.
#include "analytics/WireFormat.h"

#include "analytics/AnalyticsNames.h"
#include "analytics/Limits.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fmt/format.h>

namespace analytics {

namespace {

// Prefixes the service keeps for its own names.
bool HasReservedPrefix(std::string_view name) {
    // The underscore is part of each prefix and case matters: "ga_x" is refused, while "game" and
    // "GA_x" pass.
    for (std::string_view prefix : {"google_", "ga_", "firebase_"}) {
        if (name.starts_with(prefix)) {
            return true;
        }
    }
    return false;
}

// Returns the text as a JSON string with its quotes and escapes. dump() throws on invalid UTF-8,
// which CheckUserProperty and CheckUserId use as their test.
std::string Quote(std::string_view text) {
    return nlohmann::json(std::string(text)).dump();
}

} // namespace

std::size_t WireFormat::CharacterCount(std::string_view text) {
    std::size_t count = 0;
    for (unsigned char c : text) {
        // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a character counts
        // once, at its lead byte. "é" is C3 A9: C3 masks to C0 and counts, A9 masks to 80 and does
        // not.
        if ((c & 0xC0U) != 0x80U) {
            ++count;
        }
    }
    return count;
}

bool WireFormat::IsValidName(std::string_view name, std::size_t maxLength) {
    // Comparing bytes is enough here, since a name that passes the checks below is pure ASCII. The
    // empty test must come first because front() needs a character.
    if (name.empty() || name.size() > maxLength) {
        return false;
    }
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!letter(name.front())) {
        return false;
    }
    for (char c : name) {
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '_') {
            return false;
        }
    }
    return !HasReservedPrefix(name);
}

// Checks and builds in one pass, stopping at the first broken limit. `json` is assigned only once
// everything has passed, so a refused event leaves it unchanged.
bool WireFormat::EncodeEvent(std::string_view name, std::span<const Parameter> parameters,
                             std::int64_t timestampMicros, std::string_view eventId, std::string& json,
                             std::string& error) {
    if (!IsValidName(name, limits::NameLength)) {
        error = fmt::format("event name \"{}\" is not 1 to {} letters, digits or '_' starting with a letter "
                            "(or uses a reserved prefix)",
                            name, limits::NameLength);
        return false;
    }
    // The event id takes one of the 25 places, leaving 24 for the caller; without an id all 25 are
    // free.
    const std::size_t allowed = limits::ParametersPerEvent - (eventId.empty() ? 0 : 1);
    if (parameters.size() > allowed) {
        error = fmt::format("{} parameters, at most {} are allowed{}", parameters.size(), allowed,
                            eventId.empty() ? "" : " beside the event id");
        return false;
    }
    // The ordered variant keeps insertion order, where plain nlohmann::json would sort the
    // parameters by name.
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    for (const Parameter& parameter : parameters) {
        if (!IsValidName(parameter.name, limits::NameLength)) {
            error = fmt::format("parameter name \"{}\" is not 1 to {} letters, digits or '_' starting with a "
                                "letter (or uses a reserved prefix)",
                                parameter.name, limits::NameLength);
            return false;
        }
        // Without this check the event id written after the loop would silently replace the
        // caller's value. When no id is given, the name is free to use.
        if (!eventId.empty() && parameter.name == names::ParameterEventId) {
            error = fmt::format("parameter \"{}\" is the client's own", parameter.name);
            return false;
        }
        // Assigning through operator[] would overwrite the first value without notice, so a
        // repeated name is refused.
        if (params.contains(parameter.name)) {
            error = fmt::format("parameter \"{}\" is given twice", parameter.name);
            return false;
        }
        if (const auto* text = std::get_if<std::string>(&parameter.value)) {
            if (CharacterCount(*text) > limits::StringValueLength) {
                error = fmt::format("parameter \"{}\" holds {} characters, at most {} are allowed",
                                    parameter.name, CharacterCount(*text), limits::StringValueLength);
                return false;
            }
            params[parameter.name] = *text;
        } else if (const auto* integer = std::get_if<std::int64_t>(&parameter.value)) {
            params[parameter.name] = *integer;
        } else {
            const double real = std::get<double>(parameter.value);
            // JSON has no NaN or infinity, and the library would write null in their place.
            if (!std::isfinite(real)) {
                error = fmt::format("parameter \"{}\" is not a finite number", parameter.name);
                return false;
            }
            params[parameter.name] = real;
        }
    }
    if (!eventId.empty()) {
        params[std::string(names::ParameterEventId)] = std::string(eventId);
    }
    nlohmann::ordered_json event = nlohmann::ordered_json::object();
    event["name"] = std::string(name);
    event["params"] = std::move(params);
    event["timestamp_micros"] = timestampMicros;
    // Text is checked for valid UTF-8 only here, when it is serialized. Names are already known to
    // be ASCII, so the cause is a string value or the event id.
    try {
        json = event.dump();
    } catch (const nlohmann::json::exception&) {
        error = "a text is not valid UTF-8";
        return false;
    }
    return true;
}

// An empty value passes. The length is counted in characters, so 36 two-byte letters fit although
// they take 72 bytes.
bool WireFormat::CheckUserProperty(std::string_view name, std::string_view value, std::string& error) {
    if (!IsValidName(name, limits::UserPropertyNameLength)) {
        error = fmt::format(
            "user property name \"{}\" is not 1 to {} letters, digits or '_' starting with a letter", name,
            limits::UserPropertyNameLength);
        return false;
    }
    if (CharacterCount(value) > limits::UserPropertyValueLength) {
        error = fmt::format("user property \"{}\" holds {} characters, at most {} are allowed", name,
                            CharacterCount(value), limits::UserPropertyValueLength);
        return false;
    }
    try {
        (void)Quote(value);
    } catch (const nlohmann::json::exception&) {
        error = fmt::format("user property \"{}\" is not valid UTF-8", name);
        return false;
    }
    return true;
}

// An empty id passes and means none: RequestBody then omits the field.
bool WireFormat::CheckUserId(std::string_view userId, std::string& error) {
    if (CharacterCount(userId) > limits::UserIdLength) {
        error = fmt::format("user id holds {} characters, at most {} are allowed", CharacterCount(userId),
                            limits::UserIdLength);
        return false;
    }
    try {
        (void)Quote(userId);
    } catch (const nlohmann::json::exception&) {
        error = "user id is not valid UTF-8";
        return false;
    }
    return true;
}

// The map is sorted, so equal sets of properties give identical text. Nothing is caught here:
// values must have passed CheckUserProperty, or dump() throws on invalid UTF-8.
std::string
WireFormat::EncodeUserProperties(const std::map<std::string, std::string, std::less<>>& properties) {
    // Empty text rather than "{}" tells RequestBody to leave the field out.
    if (properties.empty()) {
        return {};
    }
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto& [name, value] : properties) {
        // The nested braces form an object with one key, so plan = "pro" becomes
        // "plan":{"value":"pro"}.
        object[name] = {{"value", value}};
    }
    return object.dump();
}

// Assembles the body as text so that stored JSON need not be parsed again. Only the two ids are
// quoted here; `userProperties` and the events are inserted as they are and must already be valid
// JSON, as EncodeUserProperties and EncodeEvent write it. The limits on events per request and
// body size are not checked, so the caller has to keep to them.
std::string WireFormat::RequestBody(std::string_view clientId, std::string_view userId,
                                    std::string_view userProperties, std::span<const std::string> eventJson) {
    std::string body = "{\"client_id\":" + Quote(clientId);
    if (!userId.empty()) {
        body += ",\"user_id\":" + Quote(userId);
    }
    if (!userProperties.empty()) {
        body += ",\"user_properties\":";
        body += userProperties;
    }
    body += ",\"events\":[";
    // The comma goes before each event but the first, so one event gives [a], two give [a,b] and
    // none gives [].
    for (std::size_t i = 0; i < eventJson.size(); ++i) {
        if (i > 0) {
            body += ',';
        }
        body += eventJson[i];
    }
    body += "]}";
    return body;
}

} // namespace analytics
