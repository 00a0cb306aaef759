// PhaseClock: sightings of the match's windows, their deadlines and the countdowns shown.
#include "game/match/PhaseClock.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "game/protocol/GameRoom.h"
#include "game/protocol/RoomReference.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace Korvadel {

namespace {

double Seconds(std::int32_t milliseconds) {
    return static_cast<double>(std::max<std::int32_t>(milliseconds, 0)) / 1000.0;
}

} // namespace

float PhaseClock::SecondsLeft(float duration, double seenAt, double now, double roundTrip) {
    return static_cast<float>(
        PhaseDeadline(seenAt, static_cast<double>(duration)).SecondsToPress(now, roundTrip));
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
        SightAll();
    }
}

void PhaseClock::OnDestroy() {
    _frames.Unsubscribe();
}

void PhaseClock::Sight(Window window, std::int32_t turn, const std::string& key, std::int32_t step,
                       double seconds) const {
    Sighting& stored = _windows[static_cast<std::size_t>(window)];
    if (stored.turn == turn && stored.key == key && stored.step == step) {
        return;
    }
    stored = Sighting{turn, key, step, PhaseDeadline(engine::Time::time(), seconds)};
    if (window == Window::Decision) {
        engine::Log::Info("Decision phase of turn {0} seen; round trip {1:.0f} ms", turn,
                          RoundTrip() * 1000.0);
    }
}

void PhaseClock::SightAll() const {
    if (!Joined()) {
        return;
    }
    const MatchState& match = roomReference->room->State().matchState;
    const auto& parameters = roomReference->ServerGameConfig.gameParameters;
    if (match.turnState != _turnState) {
        // The turn state changed: its windows begin afresh, even under a turn number seen before (a
        // state rewound, a room joined again). A decision phase begins the whole turn anew; their
        // deadlines stay until the new sightings.
        _turnState = match.turnState;
        for (std::size_t i = 0; i < 4; ++i) {
            const auto window = static_cast<Window>(i);
            const bool begins =
                match.turnState == "DECISION" || (match.turnState == "LOCK" && window == Window::Lock) ||
                (match.turnState == "ACTION" && (window == Window::Action || window == Window::AuctionRound));
            if (begins) {
                _windows[i].turn = -1;
                _windows[i].key.clear();
                _windows[i].step = -1;
            }
        }
        if (match.turnState == "ACTION") {
            _closeSeenTurn = -1;
        }
    }
    if (match.turnState == "DECISION") {
        Sight(Window::Decision, match.turnNumber, {}, -1, Seconds(parameters.decisionTimeout));
    } else if (match.turnState == "ACTION") {
        Sight(Window::Action, match.turnNumber, {}, -1, Seconds(parameters.actionTimeout));
    } else if (match.turnState == "LOCK") {
        for (std::size_t i = 0; i < match.lockStates.Count(); ++i) {
            const LockState* lock = match.lockStates.At(i);
            if (lock != nullptr && lock->lockingIndex >= 0 &&
                static_cast<std::size_t>(lock->lockingIndex) < lock->playerOrder.Count()) {
                Sight(Window::Lock, match.turnNumber, std::string(match.lockStates.KeyAt(i)),
                      lock->lockingIndex, Seconds(parameters.lockTimeout));
                break;
            }
        }
    }
    // The bidding runs within the action phase (a status left over from an earlier turn begins nothing).
    if (match.turnState == "ACTION" && match.auction.status == "BIDDING") {
        Sight(Window::AuctionRound, match.turnNumber, {}, static_cast<std::int32_t>(match.auction.round),
              Seconds(match.auction.duration));
    }
    // The close of an auction that was bidding in this action phase (a status left from an earlier turn
    // was never seen bidding in this one).
    const Sighting& round = _windows[static_cast<std::size_t>(Window::AuctionRound)];
    if (match.turnState == "ACTION" && match.auction.status == "CLOSED" && round.turn == match.turnNumber &&
        _closeSeenTurn != match.turnNumber) {
        _closeSeenTurn = match.turnNumber;
        const double kept = std::min(Seconds(parameters.auctionResults), Seconds(parameters.actionTimeout));
        Sighting& action = _windows[static_cast<std::size_t>(Window::Action)];
        const PhaseDeadline results(engine::Time::time(), kept);
        if (kept > 0.0 && results.EndsAt(0.0) > action.deadline.EndsAt(0.0)) {
            action.deadline = results;
        }
    }
}

PhaseClock::Countdown PhaseClock::Count(Window window) const {
    const PhaseDeadline& deadline = Deadline(window);
    if (!deadline.Begun()) {
        return {};
    }
    const auto duration = static_cast<float>(deadline.Duration());
    return {SecondsLeft(duration, deadline.SeenAt(), engine::Time::time(), RoundTrip()), duration};
}

PhaseClock::Countdown PhaseClock::Phase() {
    if (!Joined()) {
        return {};
    }
    const std::string& turnState = roomReference->room->State().matchState.turnState;
    if (turnState == "LOCK") {
        return LockOffer();
    }
    if (turnState == "DECISION") {
        SightAll();
        return Count(Window::Decision);
    }
    return Action();
}

PhaseClock::Countdown PhaseClock::Action() {
    if (!Joined() || roomReference->room->State().matchState.turnState != "ACTION") {
        return {};
    }
    SightAll();
    return Count(Window::Action);
}

PhaseClock::Countdown PhaseClock::LockOffer() {
    if (!Joined()) {
        return {};
    }
    const MatchState& match = roomReference->room->State().matchState;
    if (match.turnState != "LOCK") {
        return {};
    }
    SightAll();
    // Between offers (none within its order) the last one's sighting is stale.
    const Sighting& lock = _windows[static_cast<std::size_t>(Window::Lock)];
    const LockState* current = match.lockStates.Get(lock.key);
    if (lock.turn != match.turnNumber || current == nullptr || current->lockingIndex != lock.step) {
        return {};
    }
    return Count(Window::Lock);
}

PhaseClock::Countdown PhaseClock::AuctionRound() {
    if (!Joined()) {
        return {};
    }
    const MatchState& match = roomReference->room->State().matchState;
    if (match.turnState != "ACTION" || match.auction.status != "BIDDING") {
        return {};
    }
    SightAll();
    return Count(Window::AuctionRound);
}

const PhaseDeadline& PhaseClock::Deadline(Window window) const {
    SightAll();
    return _windows[static_cast<std::size_t>(window)].deadline;
}

double PhaseClock::RoundTrip() const {
    // In steps of 10 ms: finer than that is the machine's noise, not the network's (a loopback round trip
    // of 1 ms would move the countdown's ring by a pixel from one run to the next, and from its replay).
    const double seconds = Joined() ? roomReference->room->RoundTripSeconds() : 0.0;
    return std::round(seconds * 100.0) / 100.0;
}

double PhaseClock::SecondsLeft(Window window) const {
    return Deadline(window).SecondsLeft(engine::Time::time(), RoundTrip());
}

double PhaseClock::SecondsToPress(Window window) const {
    return Deadline(window).SecondsToPress(engine::Time::time(), RoundTrip());
}

bool PhaseClock::Reachable(Window window) const {
    return Deadline(window).Reachable(engine::Time::time(), RoundTrip());
}

void PhaseClock::Begin(Window window, double seenAt, double seconds) {
    _windows[static_cast<std::size_t>(window)].deadline = PhaseDeadline(seenAt, seconds);
}

} // namespace Korvadel
