// JsonReader: the lenient reading rules of the configuration message (absent members read as 0, empty
// text or an empty list; numbers truncated toward zero; numeric texts read as numbers).
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Korvadel::Scripts::Networking {

// Document-ordered JSON: catalogues are walked in the order the server wrote them.
using Json = nlohmann::ordered_json;

class JsonReader {
public:
    // The member `key` of an object, or null when `node` is not an object or has no such member.
    static const Json& Member(const Json& node, std::string_view key);

    // A number as a double: a JSON number as it is; a text holding a number in the invariant format
    // (optional sign, digits, decimal point, exponent, surrounding blanks) as that number; anything
    // else (absent, null, boolean, other text, array, object) as 0.
    static double AsDouble(const Json& node);
    // AsDouble truncated toward zero, saturated to the 32-bit range (a value past it gives the nearest
    // bound rather than an undefined conversion).
    static std::int32_t AsInt(const Json& node);
    // AsDouble rounded to 32-bit precision; past the float range it gives the largest float of that sign.
    static float AsFloat(const Json& node);
    // A text as it is; a number or a boolean in its text form ("12.5", "true"); anything else empty.
    static std::string AsText(const Json& node);
    // The elements of an array read with AsInt; anything but an array gives an empty list.
    static std::vector<std::int32_t> AsIntList(const Json& node);
    // The elements of an array read with AsText; anything but an array gives an empty list.
    static std::vector<std::string> AsTextList(const Json& node);
};

} // namespace Korvadel::Scripts::Networking
