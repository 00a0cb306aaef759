// MatchFacts: the one place the analytics read the room state.
#include "game/analytics/MatchFacts.h"

#include "game/protocol/GameRoom.h"
#include "game/protocol/GlobalState.h"
#include "game/protocol/RoomReference.h"

namespace Korvadel::Networking {

namespace {

// Copies the room state into plain values at one moment, so that later work on them no longer
// depends on the live room. Read walks the players and the auction and hands the schema maps to
// Entries, which turns each into a vector of key and value pairs in index order. LocalPlayer then
// searches the copied players and does not touch the room.
template <class Map>
std::vector<std::pair<std::string, typename Map::Lookup>> Entries(const Map& map) {
    std::vector<std::pair<std::string, typename Map::Lookup>> entries;
    entries.reserve(map.Count());
    for (std::size_t i = 0; i < map.Count(); ++i) {
        entries.emplace_back(std::string(map.KeyAt(i)), map.At(i));
    }
    return entries;
}

} // namespace

std::optional<MatchFacts> MatchFacts::Read(const Scripts::Networking::RoomReference& roomReference) {
    if (roomReference.room == nullptr) {
        return std::nullopt;
    }
    const GlobalState& state = roomReference.room->State();
    MatchFacts facts;
    facts.roomId = roomReference.room->RoomId();
    facts.clientId = std::string(roomReference.ClientId());
    facts.turnNumber = state.matchState.turnNumber;
    // Null slots are skipped, so facts.players can be shorter than Count() and its indexes need
    // not match the map's.
    for (std::size_t i = 0; i < state.players.Count(); ++i) {
        const PlayerState* player = state.players.At(i);
        if (player == nullptr) {
            continue;
        }
        PlayerFacts& out = facts.players.emplace_back();
        out.id = player->id;
        out.clientId = player->clientId;
        out.action = player->action;
        out.lastDumpsterItem = player->lastDumpsterItem;
        out.lastSpecialistBuff = player->lastSpecialistBuff;
        out.money = player->money;
        out.gas = player->gas;
        out.lockTokens = player->lockTokens;
        out.isBot = player->isBot;
        out.buffs = Entries(player->buffs);
    }
    const AuctionState& auction = state.matchState.auction;
    facts.auctionItems = Entries(auction.items);
    facts.auctionPublicBids = Entries(auction.publicBids);
    facts.auctionWinner = auction.winner;
    return facts;
}

// The pointer leads into the players vector, so it holds only while these facts live and the
// vector is not changed.
const PlayerFacts* MatchFacts::LocalPlayer() const {
    for (const PlayerFacts& player : players) {
        if (player.clientId == clientId) {
            return &player;
        }
    }
    return nullptr;
}

} // namespace Korvadel::Networking
