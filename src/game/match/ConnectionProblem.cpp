// ConnectionProblem: the player's words for connection failures.
#include "game/match/ConnectionProblem.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace Korvadel {

namespace {

// Turns the client's failure text into sentences by looking for known words in it, ignoring case.
// Describe tries the words in a fixed order and falls back to a general sentence that quotes the
// text; DescribeRoom quotes whatever it is given.
bool Mentions(std::string_view text, std::string_view word) {
    // std::tolower is undefined for negative values other than EOF, and a plain char may be
    // negative, hence the cast.
    const auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    return std::search(text.begin(), text.end(), word.begin(), word.end(),
                       [&](char a, char b) { return lower(a) == lower(b); }) != text.end();
}

} // namespace

std::string_view ConnectionProblem::AddressOf(std::string_view endPoint) {
    constexpr std::string_view scheme = "ws://";
    // Only this exact lower-case prefix is cut. The result is a view into the caller's text and
    // must not outlive it.
    if (endPoint.substr(0, scheme.size()) == scheme) {
        endPoint.remove_prefix(scheme.size());
    }
    return endPoint;
}

std::string ConnectionProblem::Describe(std::string_view detail, bool wasConnected) {
    // Plain words only: the address and the client's own error text go to the log, where the caller
    // writes them.
    if (Mentions(detail, "refused")) {
        return "The game server is not answering. Check that it is running, then try again.";
    }
    if (Mentions(detail, "timed out") || Mentions(detail, "timeout")) {
        return "The game server took too long to answer. Check your connection, then try again.";
    }
    if (Mentions(detail, "resolving") || Mentions(detail, "not found")) {
        return "The game server could not be found. Check your network, then try again.";
    }
    return wasConnected ? "The connection to the game server was lost. Try again to reconnect."
                        : "Could not reach the game server. Check your connection, then try again.";
}

std::string ConnectionProblem::DescribeRoom(std::string_view detail) {
    // The game server's refusals of a join by code.
    if (Mentions(detail, "friends code malformed")) {
        return "That is not a match code: a code has 6 letters or digits. Check it with your friend.";
    }
    if (Mentions(detail, "friends code unknown")) {
        return "No match has this code. It may be mistyped, or that match is over: check it with your "
               "friend, or create a new match.";
    }
    if (Mentions(detail, "friends match full")) {
        return "Every seat of that match is taken. Ask your friend to start it, or create your own match.";
    }
    if (Mentions(detail, "friends match already started")) {
        return "That match has already started without you. Create a new match and share its code.";
    }
    if (Mentions(detail, "full")) {
        return "The match was full. Press PLAY to join another one.";
    }
    // A seat the client tried to take back after a lost connection.
    if (Mentions(detail, "did not come back")) {
        return "The match was lost: the connection did not come back in time. Press PLAY to join another "
               "one.";
    }
    if (Mentions(detail, "no longer holds your seat")) {
        return "The match was lost: the game server no longer kept your seat. Press PLAY to join another "
               "one.";
    }
    // Whatever else went wrong is in the log; the player only needs the way on.
    return "The match was lost. Press PLAY to join another one.";
}

} // namespace Korvadel
