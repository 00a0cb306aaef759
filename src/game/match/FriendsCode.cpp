// FriendsCode: reading a typed code.
#include "game/match/FriendsCode.h"

#include <cctype>

namespace Korvadel {

// Reduces typed text to the one form a code is compared in, in a single pass that stops at the
// first character that cannot belong.
std::optional<std::string> FriendsCode::Normalise(std::string_view typed) {
    std::string code;
    for (const char c : typed) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isspace(byte) != 0 || c == '-') {
            continue;
        }
        const char upper = static_cast<char>(std::toupper(byte));
        // A seventh character is refused, not cut off: "k7m-x4p" gives "K7MX4P", but "K7MX4PA"
        // gives nullopt.
        if (Alphabet.find(upper) == std::string_view::npos || code.size() == Length) {
            return std::nullopt;
        }
        code.push_back(upper);
    }
    if (code.size() != Length) {
        return std::nullopt;
    }
    return code;
}

} // namespace Korvadel
