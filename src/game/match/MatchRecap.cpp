// MatchRecap: following the local player's sales and lots.
#include "game/match/MatchRecap.h"

#include "game/protocol/GameRoom.h"
#include "game/protocol/RoomReference.h"

#include <algorithm>

namespace Korvadel {

// Follows the match frame by frame: each applied frame is compared with the money, winner and
// phase kept from the one before, so a sale or a won lot shows up as a difference.
void MatchRecap::Start() {
    if (roomReference != nullptr && roomReference->room != nullptr) {
        _frames = roomReference->room->FrameApplied.Subscribe([this] { Follow(); });
    }
}

void MatchRecap::OnDestroy() {
    _frames.Unsubscribe();
}

void MatchRecap::Follow() {
    const PlayerState* local = roomReference != nullptr ? roomReference->GetLocalPlayer() : nullptr;
    if (local == nullptr) {
        return;
    }
    const MatchState& match = roomReference->room->State().matchState;
    // _selling and _money still describe the previous frame here: 40 at the buyers, then 65, is a
    // sale of 25.
    if (_seen && _selling && local->money > _money) {
        _bestSale = std::max(_bestSale, local->money - _money);
    }
    const std::string& winner = match.auction.winner;
    // A winner's name that stands over many frames is counted once.
    if (_seen && winner != _winner && winner == local->id) {
        ++_lotsWon;
    }
    _seen = true;
    _money = local->money;
    _winner = winner;
    _selling = match.turnState == "ACTION" && local->action == "BUYER";
}

} // namespace Korvadel
