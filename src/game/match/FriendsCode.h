// FriendsCode: the code of a private match (played with friends) as a player types or pastes it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Korvadel {

struct FriendsCode {
    // The game server's: letters and digits without look-alikes (no 0/O/D/Q, 1/I/L, 2/Z, 5/S, 8/B).
    static constexpr std::string_view Alphabet = "ACEFGHJKMNPRTUVWXY34679";
    static constexpr std::size_t Length = 6;
    // The "friends" join option that creates a private match instead of joining one.
    static constexpr std::string_view CreateRequest = "new";

    // The code with spaces and dashes removed, in upper case; nullopt unless it is then Length
    // characters of Alphabet.
    static std::optional<std::string> Normalise(std::string_view typed);
};

} // namespace Korvadel
