// TurnDecisionTimer: the phase's fill.
#include "game/match/TurnDecisionTimer.h"

#include "game/protocol/GameRoom.h"
#include "game/protocol/RoomReference.h"

#include "engine/Image.h"

#include <algorithm>

namespace Korvadel {

bool TurnDecisionTimer::Joined() const {
    return roomRef != nullptr && roomRef->room != nullptr;
}

void TurnDecisionTimer::OnEnable() {
    if (Joined()) {
        SetTarget();
    }
}

void TurnDecisionTimer::Start() {
    if (!Joined()) {
        return;
    }
    _matchSubscription =
        roomRef->room->State().matchState.OnChange.Subscribe([this](net::schema::ChangeList changes) {
            for (const net::schema::Change& change : changes) {
                if (change.field == "turnState") {
                    SetTarget();
                }
            }
        });
}

void TurnDecisionTimer::OnDestroy() {
    _matchSubscription.Unsubscribe();
}

void TurnDecisionTimer::SetTarget() {
    const std::string& turnState = roomRef->room->State().matchState.turnState;
    const auto& parameters = roomRef->ServerGameConfig.gameParameters;
    if (turnState == "DECISION") {
        currentTarget = static_cast<float>(parameters.decisionTimeout / 1000);
    } else if (turnState == "ACTION") {
        currentTarget = static_cast<float>(parameters.actionTimeout / 1000);
    }
    currentTime = 0.0f;
}

void TurnDecisionTimer::Update(float dt) {
    currentTime += dt;
    if (timerImage != nullptr) {
        timerImage->fillAmount = currentTarget > 0.0f ? std::min(currentTime / currentTarget, 1.0f) : 0.0f;
    }
}

} // namespace Korvadel
