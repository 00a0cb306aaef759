// PhaseClock: following the room's windows.
#include "game/match/PhaseClock.h"

#include "engine/Log.h"
#include "engine/Time.h"
#include "game/protocol/GameRoom.h"
#include "game/protocol/RoomReference.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Korvadel {

namespace {

double Seconds(std::int32_t milliseconds) {
    return static_cast<double>(milliseconds) / 1000.0;
}

// The room's messages are read once a frame: a change handled now may have arrived as early as the
// previous frame's start, a whole frame before this one (100 ms at a load client's 10 frames a second,
// more on a late frame). Its window is counted from then, so that the lost frame does not come out of
// the margin of a press; but no more than MaxFrameLag: after a stop of seconds (a process suspended,
// a long load) the window would look over before it is shown, and the server's own state tells then.
constexpr double MaxFrameLag = 0.25; // seconds

double SeenAt() {
    return engine::Time::time() - std::min(static_cast<double>(engine::Time::deltaTime()), MaxFrameLag);
}

} // namespace

const PhaseDeadline& PhaseClock::Deadline(Window window) const {
    return _windows[static_cast<std::size_t>(window)];
}

double PhaseClock::RoundTrip() const {
    return roomRef != nullptr && roomRef->room != nullptr ? roomRef->room->RoundTripSeconds() : 0.0;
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
    _windows[static_cast<std::size_t>(window)] = PhaseDeadline(seenAt, seconds);
}

void PhaseClock::Start() {
    if (roomRef == nullptr || roomRef->room == nullptr) {
        return;
    }
    MatchState& match = roomRef->room->State().matchState;
    _matchSubscription =
        match.OnChange.Subscribe([this](net::schema::ChangeList changes) { OnMatchStateChanged(changes); });
    _auctionSubscription = match.auction.OnChange.Subscribe(
        [this](net::schema::ChangeList changes) { OnAuctionChanged(changes); });
    _lockAddSubscription = match.lockStates.OnAdd.Subscribe([this](const std::string&, LockState& lockState) {
        WatchLockState(lockState);
        BeginLock();
    });
    for (std::size_t i = 0; i < match.lockStates.Count(); ++i) {
        WatchLockState(*match.lockStates.At(i));
    }
}

void PhaseClock::OnDestroy() {
    _matchSubscription.Unsubscribe();
    _auctionSubscription.Unsubscribe();
    _lockAddSubscription.Unsubscribe();
    _lockSubscriptions.clear();
}

void PhaseClock::OnMatchStateChanged(net::schema::ChangeList changes) {
    const auto& parameters = roomRef->ServerGameConfig.gameParameters;
    for (const net::schema::Change& change : changes) {
        if (change.field != "turnState") {
            continue;
        }
        const std::string_view turnState = change.value.AsText();
        if (turnState == "DECISION") {
            Begin(Window::Decision, SeenAt(), Seconds(parameters.decisionTimeout));
            engine::Log::Info("Decision phase of turn {0} seen; round trip {1:.0f} ms",
                              roomRef->room->State().matchState.turnNumber, RoundTrip() * 1000.0);
            // The last turn's lock states go with it.
            _lockSubscriptions.clear();
        } else if (turnState == "ACTION") {
            Begin(Window::Action, SeenAt(), Seconds(parameters.actionTimeout));
        }
    }
}

void PhaseClock::OnAuctionChanged(net::schema::ChangeList changes) {
    const AuctionState& auction = roomRef->room->State().matchState.auction;
    for (const net::schema::Change& change : changes) {
        const bool opened = change.field == "status" && auction.status == "BIDDING";
        const bool redrawn = change.field == "round" && auction.status == "BIDDING";
        if (opened || redrawn) {
            Begin(Window::AuctionRound, SeenAt(), Seconds(auction.duration));
            return;
        }
    }
}

void PhaseClock::WatchLockState(LockState& lockState) {
    _lockSubscriptions.push_back(lockState.OnChange.Subscribe([this](net::schema::ChangeList changes) {
        for (const net::schema::Change& change : changes) {
            if (change.field == "lockingIndex") {
                BeginLock();
                return;
            }
        }
    }));
}

void PhaseClock::BeginLock() {
    Begin(Window::Lock, SeenAt(), Seconds(roomRef->ServerGameConfig.gameParameters.lockTimeout));
}

} // namespace Korvadel
