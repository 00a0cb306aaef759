// TurnDoings: following each player's turn and putting it in words.
#include "game/players/TurnDoings.h"

#include "game/profile/MoneyText.h"
#include "game/protocol/GameRoom.h"
#include "game/protocol/RoomReference.h"

#include <algorithm>

namespace Korvadel {

// Gathers what each player does during a turn and puts it into short phrases once the turn number
// rises. Start subscribes Follow to the frames the room applies; Follow collects actions, locks,
// money and bids in _turn, and FinishTurn words them and moves them to _last. WordsFor reads only
// _last, so a turn under way never shows. The room must be set before Start, or nothing is
// subscribed.
void TurnDoings::Start() {
    if (roomReference != nullptr && roomReference->room != nullptr) {
        _frames = roomReference->room->FrameApplied.Subscribe([this] { Follow(); });
    }
}

// The subscribed callback captures this, so it must not outlive the component.
void TurnDoings::OnDestroy() {
    _frames.Unsubscribe();
}

std::optional<std::string> TurnDoings::WordsFor(const std::string& playerId) const {
    for (const Doing& doing : _last) {
        if (doing.id == playerId) {
            return doing.words;
        }
    }
    return std::nullopt;
}

void TurnDoings::Follow() {
    if (roomReference == nullptr || roomReference->room == nullptr) {
        return;
    }
    const GlobalState& state = roomReference->room->State();
    const MatchState& match = state.matchState;
    // The first number seen is only adopted, as _turnNumber starts at 0: 0 to 3 words nothing, 3
    // to 4 finishes turn 3. A lower number drops the records unworded. FinishTurn must run before
    // the clear, which empties what it reads.
    if (match.turnNumber != _turnNumber) {
        if (_turnNumber > 0 && match.turnNumber > _turnNumber) {
            FinishTurn();
        }
        _turnNumber = match.turnNumber;
        _turn.clear();
    }
    for (std::size_t i = 0; i < state.players.Count(); ++i) {
        const PlayerState* player = state.players.At(i);
        auto found =
            std::find_if(_turn.begin(), _turn.end(), [&](const Doing& d) { return d.id == player->id; });
        if (found == _turn.end()) {
            Doing doing;
            doing.id = player->id;
            _turn.push_back(std::move(doing));
            found = _turn.end() - 1;
        }
        // An empty action never overwrites a kept one, so the destination survives the frame that
        // clears it.
        if (!player->action.empty()) {
            found->action = player->action;
        }
        found->locked = found->locked || player->locked;
        // The baseline is taken once, on the first ACTION frame seen: 500 then and 710 at the end
        // make a gain of 210.
        if (match.turnState == "ACTION" && !found->acting) {
            found->acting = true;
            found->moneyAtAction = player->money;
        }
        if (found->action == "AUCTION") {
            // A round after a draw shows 0 for the bidders left out of it: the highest bid seen counts.
            found->topBid = std::max(found->topBid, match.auction.publicBids.Get(player->id));
        }
    }
}

std::string TurnDoings::AuctionWords(const Doing& doing, const std::string& winner) {
    if (winner == doing.id) {
        return "WON THE LOT";
    }
    // No bid shown at any round: the player passed (or let the time run out, which the server counts
    // as a pass).
    return doing.topBid > 0 ? "NO LOT" : "PASSED";
}

void TurnDoings::FinishTurn() {
    const GlobalState& state = roomReference->room->State();
    for (Doing& doing : _turn) {
        const PlayerState* player = state.players.Get(doing.id);
        const std::int32_t gained =
            player != nullptr && doing.acting ? player->money - doing.moneyAtAction : 0;
        // The order of the tests matters: having no action wins over a lock, and a lock wins over
        // the destination's own outcome.
        if (doing.action.empty()) {
            doing.words = "STAYED OUT";
        } else if (doing.locked) {
            doing.words = "LOCKED OUT";
        } else if (doing.action == "BUYER") {
            doing.words = gained > 0 ? "SOLD " + MoneyText::Format(gained) : "NO SALE";
        } else if (doing.action == "AUCTION") {
            doing.words = AuctionWords(doing, state.matchState.auction.winner);
        } else if (doing.action == "GAS_STATION") {
            doing.words = "GAS STATION";
        } else if (doing.action == "SPECIALIST") {
            doing.words = "SPECIALIST";
        } else if (doing.action == "DUMPSTER") {
            doing.words = "DUMPSTER";
        } else {
            doing.words = doing.action;
        }
    }
    _last = std::move(_turn);
    _turn.clear();
}

} // namespace Korvadel
