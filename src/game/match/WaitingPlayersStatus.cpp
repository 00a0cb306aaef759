// WaitingPlayersStatus: the rows of who is still choosing or acting.
#include "game/match/WaitingPlayersStatus.h"

#include "game/protocol/GameRoom.h"
#include "game/protocol/RoomReference.h"

#include "engine/GameObject.h"
#include "engine/Label.h"
#include "game/match/GameController.h"
#include "game/scenes/MapPlaces.h"

#include <string>

namespace Korvadel {

// Turns the room's synced state into the overlay's rows and title. OnEnable subscribes to the
// match state, to the room's applied frames and to the players present at that moment; each signal
// runs Refresh, which rewrites everything from the current state and so ignores the change list.
// StatusOf gives the word for one player, and StillActing sorts that word into waited-for or
// finished, both for the row's colour and for TitleFor. OnDisable lets the subscriptions go again.
std::string WaitingPlayersStatus::StatusOf(const PlayerState& player, const std::string& turnState) {
    if (turnState == GameController::ActionState) {
        return player.actionEnded ? "DONE" : "ACTING";
    }
    // An action made only of spaces counts as no choice: "" and "  " both give CHOOSING, "BUYER"
    // gives READY.
    return player.action.find_first_not_of(' ') == std::string::npos ? "CHOOSING" : "READY";
}

// Compares with the literal words StatusOf returns, so a word changed there must change here too,
// or its row takes the done colour and the title stops waiting for that player.
bool WaitingPlayersStatus::StillActing(const std::string& status) {
    return status == "CHOOSING" || status == "ACTING";
}

std::string WaitingPlayersStatus::TitleFor(const GlobalState& state, std::string_view ownClientId) {
    const MatchState& match = state.matchState;
    if (match.turnState == "LOCK") {
        // The lock rounds run one after another; the one under way has a player still to decide (the
        // last in its order never does).
        const std::string turnKey = std::to_string(match.turnNumber) + ":";
        // Lock records are keyed by turn number, a colon and the place. The colon keeps turn 1
        // from matching the keys of turn 12.
        for (std::size_t i = 0; i < match.lockStates.Count(); ++i) {
            const std::string_view key = match.lockStates.KeyAt(i);
            const LockState* lock = match.lockStates.At(i);
            // With three players in the order, indexes 0 and 1 still have a decider and 2 has
            // none, as 2 + 1 >= 3. The sign test must come before the cast: -1 as size_t plus 1
            // wraps to 0 and could pass the range test.
            if (!key.starts_with(turnKey) || lock->lockingIndex < 0 ||
                static_cast<std::size_t>(lock->lockingIndex) + 1 >= lock->playerOrder.Count()) {
                continue;
            }
            // The order is keyed by the index written as text, so index 1 is looked up as "1"; the
            // result is an id in the players map.
            const std::string deciderId = lock->playerOrder.Get(std::to_string(lock->lockingIndex));
            const PlayerState* decider = state.players.Get(deciderId);
            const std::string_view place = PlaceWords(key.substr(turnKey.size()));
            // An id with no player ends the search instead of trying the next record, and the
            // title falls back to the line below the loop.
            if (decider == nullptr) {
                break;
            }
            return (decider->clientId == ownClientId ? std::string("You") : decider->name) + " may lock " +
                   std::string(place);
        }
        return "The actions start in a moment";
    }
    bool anyActing = false;
    for (std::size_t i = 0; i < state.players.Count(); ++i) {
        anyActing = anyActing || StillActing(StatusOf(*state.players.At(i), match.turnState));
    }
    // The empty map needs its own test: the loop finds nobody acting there, and the title would
    // claim that everyone is ready.
    if (anyActing || state.players.Count() == 0) {
        return "Waiting for the other players";
    }
    // Nobody left to wait for: what is left is the server moving the turn on.
    return match.turnState == GameController::ActionState ? "Everyone is done" : "Everyone is ready";
}

void WaitingPlayersStatus::OnEnable() {
    _subscriptions.clear();
    if (roomReference != nullptr && roomReference->room != nullptr) {
        GlobalState& state = roomReference->room->State();
        auto refresh = [this](net::schema::ChangeList) { Refresh(); };
        _subscriptions.push_back(state.matchState.OnChange.Subscribe(refresh));
        // A lock round's turn passing from player to player changes only its own record.
        _frames = roomReference->room->FrameApplied.Subscribe([this] { Refresh(); });
        // A player added to the map later gets no subscription of its own here, but Refresh reads
        // the whole map and shows it at the next signal.
        for (std::size_t i = 0; i < state.players.Count(); ++i) {
            _subscriptions.push_back(state.players.At(i)->OnChange.Subscribe(refresh));
        }
    }
    // Runs without a room as well, so that the rows are hidden and the title is set before any
    // signal arrives.
    Refresh();
}

void WaitingPlayersStatus::OnDisable() {
    _subscriptions.clear();
    _frames.Unsubscribe();
}

void WaitingPlayersStatus::Refresh() {
    std::size_t shown = 0;
    if (roomReference != nullptr && roomReference->room != nullptr) {
        GlobalState& state = roomReference->room->State();
        const std::string_view ownId = roomReference->ClientId();
        // Stops at the smaller of the two counts: three players on four rows fill rows 0 to 2, and
        // the loop below hides row 3. Players beyond the last row are not listed but still count
        // in the title.
        for (std::size_t i = 0; i < state.players.Count() && shown < rows.size(); ++i, ++shown) {
            const PlayerState& player = *state.players.At(i);
            const Row& row = rows[shown];
            const std::string status = StatusOf(player, state.matchState.turnState);
            if (row.name != nullptr) {
                row.name->text = player.clientId == ownId ? player.name + " (you)" : player.name;
            }
            if (row.status != nullptr) {
                row.status->text = status;
                row.status->color = StillActing(status) ? actingColour : doneColour;
            }
            if (row.root != nullptr) {
                row.root->SetActive(true);
            }
        }
    }
    for (std::size_t i = shown; i < rows.size(); ++i) {
        if (rows[i].root != nullptr) {
            rows[i].root->SetActive(false);
        }
    }
    if (title != nullptr) {
        title->text = roomReference != nullptr && roomReference->room != nullptr
                          ? TitleFor(roomReference->room->State(), roomReference->ClientId())
                          : "Waiting for the other players";
    }
}

} // namespace Korvadel
