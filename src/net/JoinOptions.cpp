// Join option storage and its two wire forms (MessagePack map, URL query).
#include "JoinOptions.h"

#include <cmath>
#include <cstdio>

namespace net {

// Stores options in a vector that Put searches linearly, so each name occurs once and keeps its
// place when its value changes. The Set overloads wrap their argument in a Scalar and go through
// Put. ToQuery turns each entry into URL text, passing the value through ToJson first and
// PercentEncode second.
JoinOptions& JoinOptions::Put(std::string name, Scalar value) {
    for (auto& entry : _entries) {
        if (entry.first == name) {
            entry.second = std::move(value);
            return *this;
        }
    }
    _entries.emplace_back(std::move(name), std::move(value));
    return *this;
}

JoinOptions& JoinOptions::Set(std::string name, std::string value) {
    return Put(std::move(name), Scalar(std::move(value)));
}
// Without this overload a string literal would pick the bool one, since pointer to bool is a
// standard conversion and std::string needs a user-defined one. A null pointer is stored as empty
// text.
JoinOptions& JoinOptions::Set(std::string name, const char* value) {
    return Put(std::move(name), Scalar(std::string(value ? value : "")));
}
JoinOptions& JoinOptions::Set(std::string name, std::int32_t value) {
    return Put(std::move(name), Scalar(static_cast<std::int64_t>(value)));
}
JoinOptions& JoinOptions::Set(std::string name, std::int64_t value) {
    return Put(std::move(name), Scalar(value));
}
JoinOptions& JoinOptions::Set(std::string name, bool value) {
    return Put(std::move(name), Scalar(value));
}
JoinOptions& JoinOptions::Set(std::string name, double value) {
    return Put(std::move(name), Scalar(value));
}

// The pointer leads into the vector: a later Set that adds a name may reallocate and leave it
// dangling.
const JoinOptions::Scalar* JoinOptions::Find(std::string_view name) const {
    for (const auto& entry : _entries) {
        if (entry.first == name) {
            return &entry.second;
        }
    }
    return nullptr;
}

std::string JoinOptions::PercentEncode(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    // Unsigned, so bytes from 0x80 up give table indexes 0 to 15: 0xC3 becomes hex[12] and hex[3],
    // "%C3".
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '_' || c == '.' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0f];
        }
    }
    return out;
}

std::string JoinOptions::ToJson(const Scalar& value) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        std::string out = "\"";
        for (unsigned char c : *text) {
            if (c == '"' || c == '\\') {
                out += '\\';
                out += static_cast<char>(c);
            } else if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += static_cast<char>(c);
            }
        }
        return out + "\"";
    }
    if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        return std::to_string(*integer);
    }
    if (const auto* flag = std::get_if<bool>(&value)) {
        return *flag ? "true" : "false";
    }
    const double number = std::get<double>(value);
    if (!std::isfinite(number)) {
        return "null";
    }
    char text[32];
    // 17 significant digits let a double be read back exactly; 0.1 gives 0.10000000000000001. The
    // longest result, 24 characters, fits.
    std::snprintf(text, sizeof text, "%.17g", number);
    return text;
}

std::string JoinOptions::ToQuery() const {
    std::string out;
    for (const auto& [name, value] : _entries) {
        if (!out.empty()) {
            out += '&';
        }
        out += PercentEncode(name);
        out += '=';
        // Quoting before encoding keeps types apart: the integer 123 goes out as 123, the text as
        // %22123%22.
        out += PercentEncode(ToJson(value));
    }
    return out;
}

} // namespace net
