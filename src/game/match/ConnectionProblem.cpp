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

std::string ConnectionProblem::Describe(std::string_view address, std::string_view detail,
                                        bool wasConnected) {
    std::string what;
    // The first match wins, and `wasConnected` counts only in the last branch: a detail with
    // "Connection refused" gives the refused sentence either way.
    if (Mentions(detail, "refused")) {
        what = fmt::format("The game server at {0} refused the connection. Is it running?", address);
    } else if (Mentions(detail, "timed out") || Mentions(detail, "timeout")) {
        what = fmt::format("The game server at {0} did not answer in time.", address);
    } else if (Mentions(detail, "resolving") || Mentions(detail, "not found")) {
        what = fmt::format("The address {0} of the game server could not be found.", address);
    } else {
        // Nothing a player would recognise: the client's own words follow, for a bug report.
        what = wasConnected ? fmt::format("The connection to the game server at {0} was lost.", address)
                            : fmt::format("Could not connect to the game server at {0}.", address);
        // An empty detail would leave bare brackets behind the sentence.
        if (!detail.empty()) {
            what += fmt::format(" ({0})", detail);
        }
    }
    return what;
}

std::string ConnectionProblem::DescribeRoom(std::string_view detail) {
    if (detail.empty()) {
        return "The match was lost. Press PLAY to join another one.";
    }
    return fmt::format("The match was lost: {0}. Press PLAY to join another one.", detail);
}

} // namespace Korvadel
