// TurnSnapshot: the fields of the turn in progress as the room's last applied frame left them, so the
// turn a new one replaces can still be reported once the frame that starts the new one has landed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Korvadel::Scripts::Networking {
class GameRoom;
}

namespace Korvadel::Networking {

struct MatchFacts;

// The frame that starts a turn sets `turnNumber` one up and clears every player's `action` at once, and
// a frame is applied whole before any notification fires: by the time the turn change is heard the
// finished turn's own fields are gone. This keeps them from the frame before. The rest of a player's
// record (money, gas, tokens, boosts) is not touched by the start of a turn and is read at the moment
// of the call: the frame that starts a turn may still carry the finished turn's last sale.
class TurnSnapshot {
public:
    // Forgets everything and follows `room` from now on (null: none).
    void Reset(const Scripts::Networking::GameRoom* room);
    // Takes the turn's fields from the room's state. Called after every applied frame: once the players
    // are known it allocates nothing (the strings keep their buffers).
    void Refresh(Scripts::Networking::GameRoom& room);

    // Taken from this room, at least once.
    bool Holds(const Scripts::Networking::GameRoom* room) const { return _taken && room == _room; }
    // The turn number of the last frame; 0 before the first turn.
    std::int32_t TurnNumber() const { return _turnNumber; }
    // Puts the turn's fields into `facts` (read from the same room): the turn number and, by player id,
    // `action`, `lastDumpsterItem` and `lastSpecialistBuff`; a player the snapshot lacks chose nothing.
    void ApplyTo(MatchFacts& facts) const;

    // The last turn whose end, and whose start, were reported in this room; 0: none.
    std::int32_t reportedTurn = 0;
    std::int32_t startedTurn = 0;

private:
    struct Player {
        std::string id;
        std::string action;
        std::string lastDumpsterItem;
        std::string lastSpecialistBuff;
    };

    const Scripts::Networking::GameRoom* _room = nullptr;
    bool _taken = false;
    std::int32_t _turnNumber = 0;
    std::vector<Player> _players; // the first _count are the room's players, in map order
    std::size_t _count = 0;
};

} // namespace Korvadel::Networking
