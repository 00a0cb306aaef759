// TurnIndicator: the turn number.
#include "game/match/TurnIndicator.h"

#include "game/protocol/GameRoom.h"
#include "game/protocol/RoomReference.h"

#include "engine/GameObject.h"
#include "engine/Label.h"

#include <fmt/format.h>

namespace Korvadel {

// Shows the turn number from the match state in a label. Start subscribes to the match state and
// draws once, and each later change runs Refresh again. Start and OnEnable call Joined first
// because Refresh reads the room without testing it.
bool TurnIndicator::Joined() const {
    return roomReference != nullptr && roomReference->room != nullptr;
}

void TurnIndicator::Start() {
    if (!Joined()) {
        return;
    }
    _matchSubscription = roomReference->room->State().matchState.OnChange.Subscribe(
        [this](net::schema::ChangeList) { Refresh(); });
    // The label is looked up once if none was assigned; Refresh repeats the lookup because
    // OnEnable may draw before Start has run.
    if (text == nullptr) {
        text = GetComponent<engine::Label>();
    }
    Refresh();
}

void TurnIndicator::OnEnable() {
    if (Joined()) {
        Refresh();
    }
}

void TurnIndicator::OnDestroy() {
    _matchSubscription.Unsubscribe();
}

void TurnIndicator::Refresh() {
    if (text == nullptr) {
        text = GetComponent<engine::Label>();
    }
    if (text != nullptr) {
        text->text = fmt::format("{0}", roomReference->room->State().matchState.turnNumber);
    }
}

} // namespace Korvadel
