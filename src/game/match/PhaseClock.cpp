// PhaseClock: sightings of the match's timed stretches and their seconds left.
#include "game/match/PhaseClock.h"

#include "game/protocol/GameRoom.h"
#include "game/protocol/RoomReference.h"

#include "engine/GameObject.h"
#include "engine/Time.h"

#include <algorithm>

namespace Korvadel {

namespace {

float Seconds(std::int32_t milliseconds) {
    return static_cast<float>(std::max<std::int32_t>(milliseconds, 0)) / 1000.0f;
}

} // namespace

float PhaseClock::SecondsLeft(float duration, double seenAt, double now) {
    // Until the round trip is measured, a deadline is the duration from when this client saw it begin:
    // the server began it a little earlier, so this can only read high by the patch's way here.
    const double left = static_cast<double>(duration) - std::max(now - seenAt, 0.0);
    return static_cast<float>(std::clamp(left, 0.0, static_cast<double>(std::max(duration, 0.0f))));
}

PhaseClock* PhaseClock::Find() {
    return engine::FindObjectOfType<PhaseClock>();
}

float PhaseClock::SecondsLeftOr(Countdown (PhaseClock::*what)(), float fallback) {
    PhaseClock* clock = Find();
    return clock != nullptr ? (clock->*what)().secondsLeft : fallback;
}

bool PhaseClock::Joined() const {
    return roomReference != nullptr && roomReference->room != nullptr;
}

void PhaseClock::Start() {
    if (Joined()) {
        _frames = roomReference->room->FrameApplied.Subscribe([this] { SightAll(); });
    }
}

void PhaseClock::OnDestroy() {
    _frames.Unsubscribe();
}

double PhaseClock::SeenAt(Sighting& stored, const Sighting& current) {
    if (stored.turn != current.turn || stored.phase != current.phase || stored.lock != current.lock ||
        stored.step != current.step) {
        stored = current;
        stored.seenAt = engine::Time::time();
    }
    return stored.seenAt;
}

void PhaseClock::SightAll() {
    Phase();
    LockOffer();
    AuctionRound();
}

PhaseClock::Countdown PhaseClock::Phase() {
    if (!Joined()) {
        return {};
    }
    const MatchState& match = roomReference->room->State().matchState;
    const auto& parameters = roomReference->ServerGameConfig.gameParameters;
    if (match.turnState == "LOCK") {
        return LockOffer();
    }
    float duration = 0.0f;
    if (match.turnState == "DECISION") {
        duration = Seconds(parameters.decisionTimeout);
    } else if (match.turnState == "ACTION") {
        duration = Seconds(parameters.actionTimeout);
    }
    const double seenAt = SeenAt(_phase, Sighting{match.turnNumber, match.turnState, {}, -1, 0.0});
    if (duration <= 0.0f) {
        return {};
    }
    return {SecondsLeft(duration, seenAt, engine::Time::time()), duration};
}

PhaseClock::Countdown PhaseClock::Action() {
    if (!Joined() || roomReference->room->State().matchState.turnState != "ACTION") {
        return {};
    }
    return Phase();
}

PhaseClock::Countdown PhaseClock::LockOffer() {
    if (!Joined()) {
        return {};
    }
    const MatchState& match = roomReference->room->State().matchState;
    if (match.turnState != "LOCK") {
        return {};
    }
    for (std::size_t i = 0; i < match.lockStates.Count(); ++i) {
        const LockState* lock = match.lockStates.At(i);
        if (lock == nullptr || lock->lockingIndex < 0 ||
            static_cast<std::size_t>(lock->lockingIndex) >= lock->playerOrder.Count()) {
            continue;
        }
        const double seenAt =
            SeenAt(_lock, Sighting{match.turnNumber, match.turnState, std::string(match.lockStates.KeyAt(i)),
                                   lock->lockingIndex, 0.0});
        const float duration = Seconds(roomReference->ServerGameConfig.gameParameters.lockTimeout);
        return {SecondsLeft(duration, seenAt, engine::Time::time()), duration};
    }
    return {};
}

PhaseClock::Countdown PhaseClock::AuctionRound() {
    if (!Joined()) {
        return {};
    }
    const MatchState& match = roomReference->room->State().matchState;
    if (match.turnState != "ACTION") {
        return {};
    }
    const double seenAt = SeenAt(
        _round,
        Sighting{match.turnNumber, match.turnState, {}, static_cast<std::int32_t>(match.auction.round), 0.0});
    // The first round begins with the action phase: seen no later than that.
    const double begun =
        match.auction.round == 0
            ? std::min(seenAt, SeenAt(_phase, Sighting{match.turnNumber, match.turnState, {}, -1, 0.0}))
            : seenAt;
    const float duration = Seconds(match.auction.duration);
    return {SecondsLeft(duration, begun, engine::Time::time()), duration};
}

} // namespace Korvadel
