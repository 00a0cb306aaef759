// LobbyNotice: what the lobby must tell the player when it next shows (why the last match or join
// ended). A shared asset: the lobby scene that hears of the failure may be gone by then.
#pragma once

#include <string>

namespace Korvadel {

struct LobbyNotice {
    std::string message;    // player words; empty: nothing to tell
    bool playAgain = false; // the player asked for another match: the lobby joins as soon as it can
    // A private match asked for on the command line: "new", or the code of one; the lobby joins it
    // once, as soon as it can.
    std::string friendsRequest;
    bool friendsJoin = false; // the last join was by code (or created one): the friends popup tells why
                              // it did not go; cleared once a room is joined
};

} // namespace Korvadel
