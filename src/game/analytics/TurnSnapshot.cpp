// TurnSnapshot: the turn's own fields, copied after each frame into buffers that are kept.
#include "game/analytics/TurnSnapshot.h"

#include "game/analytics/MatchFacts.h"
#include "game/protocol/GameRoom.h"
#include "game/protocol/GlobalState.h"

namespace Korvadel::Networking {

// Keeps the turn's fields from the latest frame and lays them over facts read later. Refresh
// overwrites the copy from the room state, and ApplyTo writes it into the facts, matching players
// by id. Both go by _count: entries of _players behind it are leftovers kept for their string
// buffers, so Reset only has to zero the count.
void TurnSnapshot::Reset(const Scripts::Networking::GameRoom* room) {
    _room = room;
    _taken = false;
    _turnNumber = 0;
    _count = 0;
    reportedTurn = 0;
    startedTurn = 0;
}

void TurnSnapshot::Refresh(Scripts::Networking::GameRoom& room) {
    // A change of room also clears reportedTurn and startedTurn, while further frames of the same
    // room leave them alone.
    if (&room != _room) {
        Reset(&room);
    }
    const GlobalState& state = room.State();
    _turnNumber = state.matchState.turnNumber;
    _count = 0;
    for (std::size_t i = 0; i < state.players.Count(); ++i) {
        const PlayerState* player = state.players.At(i);
        if (player == nullptr) {
            continue;
        }
        if (_count == _players.size()) {
            _players.emplace_back();
        }
        Player& out = _players[_count++];
        out.id = player->id;
        out.action = player->action;
        out.lastDumpsterItem = player->lastDumpsterItem;
        out.lastSpecialistBuff = player->lastSpecialistBuff;
    }
    _taken = true;
}

void TurnSnapshot::ApplyTo(MatchFacts& facts) const {
    facts.turnNumber = _turnNumber;
    for (PlayerFacts& player : facts.players) {
        const Player* kept = nullptr;
        for (std::size_t i = 0; i < _count; ++i) {
            if (_players[i].id == player.id) {
                kept = &_players[i];
                break;
            }
        }
        if (kept != nullptr) {
            player.action = kept->action;
            player.lastDumpsterItem = kept->lastDumpsterItem;
            player.lastSpecialistBuff = kept->lastSpecialistBuff;
        } else {
            // Only the action is cleared; the other two fields keep what the facts already held.
            player.action.clear();
        }
    }
}

} // namespace Korvadel::Networking
