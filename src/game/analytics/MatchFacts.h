// MatchFacts: the values of the room state the match events are built from, copied at the moment of
// the call, so the events can be built (and tested) without a room.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Korvadel::Scripts::Networking {
struct RoomReference;
}

namespace Korvadel::Networking {

struct PlayerFacts {
    std::string id;
    std::string clientId;
    std::string action; // the destination chosen this turn, as the state carries it
    std::string lastDumpsterItem;
    std::string lastSpecialistBuff;
    std::int32_t money = 0;
    std::int32_t gas = 0;
    std::int32_t lockTokens = 0;
    bool isBot = false;
    std::vector<std::pair<std::string, std::int32_t>> buffs; // category id -> count, in map order
};

struct MatchFacts {
    std::string roomId;
    std::string clientId;                                                // this client's room-client id
    std::int32_t turnNumber = 0;                                         // matchState.turnNumber
    std::vector<PlayerFacts> players;                                    // the `players` map in its order
    std::vector<std::pair<std::string, std::string>> auctionItems;       // lot position "0", ... -> item id
    std::vector<std::pair<std::string, std::int32_t>> auctionPublicBids; // player id -> bid
    std::string auctionWinner;                                           // player id, empty while none

    // Reads the joined room through the room reference; nothing when no room is joined.
    static std::optional<MatchFacts> Read(const Scripts::Networking::RoomReference& roomReference);

    // The first player whose clientId is this client's, or nullptr.
    const PlayerFacts* LocalPlayer() const;
};

} // namespace Korvadel::Networking
