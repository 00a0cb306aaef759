// WaitingPlayersStatus: the rows of who is still choosing or acting.
#include "game/match/WaitingPlayersStatus.h"

#include "game/protocol/GameRoom.h"
#include "game/protocol/RoomReference.h"

#include "engine/GameObject.h"
#include "engine/Label.h"
#include "game/match/GameController.h"

namespace Korvadel {

std::string WaitingPlayersStatus::StatusOf(const PlayerState& player, const std::string& turnState) {
    if (turnState == GameController::ActionState) {
        return player.actionEnded ? "DONE" : "ACTING";
    }
    return player.action.find_first_not_of(' ') == std::string::npos ? "CHOOSING" : "READY";
}

bool WaitingPlayersStatus::StillActing(const std::string& status) {
    return status == "CHOOSING" || status == "ACTING";
}

void WaitingPlayersStatus::OnEnable() {
    _subscriptions.clear();
    if (roomReference != nullptr && roomReference->room != nullptr) {
        GlobalState& state = roomReference->room->State();
        auto refresh = [this](net::schema::ChangeList) { Refresh(); };
        _subscriptions.push_back(state.matchState.OnChange.Subscribe(refresh));
        for (std::size_t i = 0; i < state.players.Count(); ++i) {
            _subscriptions.push_back(state.players.At(i)->OnChange.Subscribe(refresh));
        }
    }
    Refresh();
}

void WaitingPlayersStatus::OnDisable() {
    _subscriptions.clear();
}

void WaitingPlayersStatus::Refresh() {
    std::size_t shown = 0;
    bool anyActing = false;
    if (roomReference != nullptr && roomReference->room != nullptr) {
        GlobalState& state = roomReference->room->State();
        const std::string_view ownId = roomReference->ClientId();
        for (std::size_t i = 0; i < state.players.Count() && shown < rows.size(); ++i, ++shown) {
            const PlayerState& player = *state.players.At(i);
            const Row& row = rows[shown];
            const std::string status = StatusOf(player, state.matchState.turnState);
            anyActing = anyActing || StillActing(status);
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
        // Everyone ready: what is left is the server moving the turn on, not anyone to wait for.
        title->text = anyActing || shown == 0 ? "Waiting for the other players" : "Everyone is ready";
    }
}

} // namespace Korvadel
