// Options sent with a room join: a small ordered map of names to text, integer, boolean or number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace net {

// The game's join options are built as
//     net::JoinOptions options;
//     options.Set("name", nickname).Set("avatar", avatarIndex); // std::string, std::int32_t
// Entries keep the order in which they were first set; setting a name again replaces its value.
//
// The options travel twice: as a MessagePack map in the join request, with their types, and in the
// room socket's URL, where the server runs JSON.parse on every value. Text values therefore go into
// the URL JSON-quoted and percent-encoded, so the server receives exactly the text given (a nickname
// "123", "true" or "a&b=c" stays that text); numbers and booleans go as their JSON form.
class JoinOptions {
public:
    using Scalar = std::variant<std::string, std::int64_t, bool, double>;

    JoinOptions& Set(std::string name, std::string value);
    JoinOptions& Set(std::string name, const char* value);
    JoinOptions& Set(std::string name, std::int32_t value);
    JoinOptions& Set(std::string name, std::int64_t value);
    JoinOptions& Set(std::string name, bool value);
    JoinOptions& Set(std::string name, double value); // a non-finite number arrives as null in the URL

    const std::vector<std::pair<std::string, Scalar>>& Entries() const { return _entries; }
    const Scalar* Find(std::string_view name) const;
    bool Empty() const { return _entries.empty(); }

    // "name=%22Zo%C3%AB%22&avatar=3": every entry as URL query text, in order, without a leading '&'.
    std::string ToQuery() const;

    // Percent-encodes every byte outside A-Z a-z 0-9 - _ . ~ (what encodeURIComponent does for these).
    static std::string PercentEncode(std::string_view text);
    // The value as JSON text: strings quoted and escaped, numbers and booleans plain.
    static std::string ToJson(const Scalar& value);

private:
    JoinOptions& Put(std::string name, Scalar value);

    std::vector<std::pair<std::string, Scalar>> _entries;
};

} // namespace net
