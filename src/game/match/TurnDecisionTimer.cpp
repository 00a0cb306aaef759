// TurnDecisionTimer: the phase's fill.
#include "game/match/TurnDecisionTimer.h"

#include "game/auction/CountdownTimer.h"
#include "game/match/PhaseClock.h"
#include "game/protocol/GameRoom.h"
#include "game/protocol/RoomReference.h"

#include "engine/GameObject.h"
#include "engine/Image.h"

#include <algorithm>
#include <cstdint>

namespace Korvadel {

namespace {

// Whole seconds of a timeout in milliseconds, truncated: 15500 ms is a 15 s fill.
float WholeSeconds(std::int32_t milliseconds) {
    const std::int32_t seconds = milliseconds / 1000;
    return static_cast<float>(seconds);
}

} // namespace

bool TurnDecisionTimer::Joined() const {
    return roomRef != nullptr && roomRef->room != nullptr;
}

// Sets the target for the phase already running, since the subscription made in Start serves later
// changes.
void TurnDecisionTimer::OnEnable() {
    if (Joined()) {
        SetTarget();
    }
}

void TurnDecisionTimer::Start() {
    _clock = PhaseClock::Find();
    _followsClock = _clock.Alive();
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
    // The callback captures this timer, so it must not stay subscribed once the timer is gone.
    _matchSubscription.Unsubscribe();
}

// Reads the room unchecked: callers must have made sure of Joined, as OnEnable and Start do.
void TurnDecisionTimer::SetTarget() {
    const std::string& turnState = roomRef->room->State().matchState.turnState;
    const auto& parameters = roomRef->ServerGameConfig.gameParameters;
    if (turnState == "DECISION") {
        currentTarget = WholeSeconds(parameters.decisionTimeout);
    } else if (turnState == "ACTION") {
        currentTarget = WholeSeconds(parameters.actionTimeout);
    }
    // Any other turnState keeps the previous target, yet the time still restarts.
    currentTime = 0.0f;
}

void TurnDecisionTimer::Update(float dt) {
    currentTime += dt;
    if (_followsClock && !_clock.Alive()) {
        // The clock found first was gone with its scene: a seat taken back builds the game scene again
        // while the old one is still there. Follow the one that is left.
        _clock = PhaseClock::Find();
        if (countdown != nullptr) {
            countdown->follow = nullptr;
        }
    }
    if (PhaseClock* clock = _clock.Get()) {
        const PhaseClock::Countdown phase = clock->Phase();
        if (phase.duration > 0.0f) {
            currentTarget = phase.duration;
            currentTime = phase.duration - phase.secondsLeft;
        }
        if (countdown != nullptr) {
            countdown->gameObject()->SetActive(phase.duration > 0.0f);
            if (!countdown->follow) {
                countdown->follow = [followed = _clock] {
                    PhaseClock* now = followed.Get();
                    return now != nullptr ? now->Phase().secondsLeft : 0.0f;
                };
                countdown->SetTimer(phase.secondsLeft);
            }
        }
    }
    if (timerImage != nullptr) {
        timerImage->fillAmount = currentTarget > 0.0f ? std::min(currentTime / currentTarget, 1.0f) : 0.0f;
    }
}

} // namespace Korvadel
