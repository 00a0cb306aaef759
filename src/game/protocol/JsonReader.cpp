// JsonReader: the lenient reading rules of the configuration message.
#include "game/protocol/JsonReader.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace Korvadel::Scripts::Networking {

namespace {

// Turns loosely typed JSON into plain values, giving a default where a node has the wrong kind.
// Member answers a miss with one shared static null, which the As readers turn into 0, empty text
// or an empty list, so calls nest without checks. AsInt and AsFloat build on AsDouble, which hands
// strings to ParseNumber; the list readers apply AsInt or AsText to each element.
const Json& NullNode() {
    static const Json null;
    return null;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A number in the invariant format, or 0. Hexadecimal, "inf" and "nan" are not numbers here.
double ParseNumber(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars rejects a leading '+' but takes '-', "inf" and "nan", so the sign is stripped
    // above and a digit or point must follow: "--5" gives 0.
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '.')) {
        return 0.0;
    }
    double value = 0.0;
    auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // The whole text must be consumed: "12abc" stops at 'a' and "0x10" at 'x', so both give 0, as
    // does the out-of-range "1e999".
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return 0.0;
    }
    return negative ? -value : value;
}

} // namespace

// The result refers into node or to the shared null, so it must not be used after node is gone.
const Json& JsonReader::Member(const Json& node, std::string_view key) {
    if (!node.is_object()) {
        return NullNode();
    }
    auto it = node.find(key);
    return it == node.end() ? NullNode() : *it;
}

double JsonReader::AsDouble(const Json& node) {
    if (node.is_number()) {
        return node.get<double>();
    }
    if (node.is_string()) {
        return ParseNumber(node.get_ref<const std::string&>());
    }
    return 0.0;
}

std::int32_t JsonReader::AsInt(const Json& node) {
    if (node.is_number_integer()) {
        // Exact for integers beyond 2^53 as well.
        if (node.is_number_unsigned()) {
            // Unsigned values are tested first because is_number_integer is true for them too, and
            // one above the int64 range would turn negative if read as int64.
            auto value = node.get<std::uint64_t>();
            return value > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())
                       ? std::numeric_limits<std::int32_t>::max()
                       : static_cast<std::int32_t>(value);
        }
        auto value = node.get<std::int64_t>();
        if (value > std::numeric_limits<std::int32_t>::max()) {
            return std::numeric_limits<std::int32_t>::max();
        }
        if (value < std::numeric_limits<std::int32_t>::min()) {
            return std::numeric_limits<std::int32_t>::min();
        }
        return static_cast<std::int32_t>(value);
    }
    double value = std::trunc(AsDouble(node));
    // The bounds are checked before the cast, which is undefined for a double out of range: "3e9"
    // gives 2147483647, while -2.9 was truncated to -2.
    if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(value);
}

float JsonReader::AsFloat(const Json& node) {
    double value = AsDouble(node);
    constexpr double largest = std::numeric_limits<float>::max();
    if (value > largest) {
        return std::numeric_limits<float>::max();
    }
    if (value < -largest) {
        return -std::numeric_limits<float>::max();
    }
    return static_cast<float>(value);
}

std::string JsonReader::AsText(const Json& node) {
    if (node.is_string()) {
        return node.get<std::string>();
    }
    if (node.is_number() || node.is_boolean()) {
        return node.dump();
    }
    return {};
}

std::vector<std::int32_t> JsonReader::AsIntList(const Json& node) {
    std::vector<std::int32_t> out;
    if (node.is_array()) {
        out.reserve(node.size());
        for (const Json& element : node) {
            // An unreadable element still takes its place as 0, so positions match the source: [1,
            // "x", 2.7] gives 1, 0, 2.
            out.push_back(AsInt(element));
        }
    }
    return out;
}

std::vector<std::string> JsonReader::AsTextList(const Json& node) {
    std::vector<std::string> out;
    if (node.is_array()) {
        out.reserve(node.size());
        for (const Json& element : node) {
            out.push_back(AsText(element));
        }
    }
    return out;
}

} // namespace Korvadel::Scripts::Networking
