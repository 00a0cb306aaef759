// ConnectionProblem: what went wrong with the game server, said in a player's words.
#pragma once

#include <string>
#include <string_view>

namespace Korvadel {

// The room client reports failures in a developer's terms ("connecting to 127.0.0.1:9 failed:
// Connection refused"); these turn them into a sentence for the error popup and the lobby, in plain
// words: no address and none of the client's own text, which the callers log.
struct ConnectionProblem {
    // The connection to the game server failed or was lost: what happened (refused, timed out, address
    // not found, lost) and what the player can do.
    static std::string Describe(std::string_view detail, bool wasConnected);
    // A join refused or a room that failed or closed: the lobby's message (a full room says so).
    static std::string DescribeRoom(std::string_view detail);
    // "ws://host:port" -> "host:port"; anything else unchanged.
    static std::string_view AddressOf(std::string_view endPoint);
};

} // namespace Korvadel
