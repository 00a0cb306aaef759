// PhaseClock: the one place of the game scene that knows, for each timed window of the match, when this
// client saw it begin, how long the server gives it and the connection's round trip: every countdown on
// screen and every "too late" check reads it.
#pragma once

#include "engine/Component.h"
#include "game/match/PhaseDeadline.h"
#include "net/schema/Record.h"
#include "net/schema/Signal.h"

#include <vector>

class LockState;

namespace Korvadel::Scripts::Networking {
struct RoomReference;
} // namespace Korvadel::Scripts::Networking

namespace Korvadel {

// The windows and what begins each (the moment the change is seen, on engine::Time::time(): the start of
// the frame before the one that read it, the earliest it can have arrived; and the length from the
// room's configuration message, the auction's from its own state):
//   Decision      turnState became "DECISION"                          DECISION_TIMEOUT
//   Lock          a lock state appeared, or its lockingIndex moved on  LOCK_TIMEOUT (the decider's)
//   Action        turnState became "ACTION"                            ACTION_TIMEOUT
//   AuctionRound  the auction's status became "BIDDING" or, while       auction.duration
//                 bidding, its round changed (a draw)
// A window keeps its values until the same kind begins again; one not yet begun has no duration, no
// seconds left, and refuses no press. The round trip is the room's (the longest of its recent ping round
// trips), 0 before the first pong.
//
// One on the game scene's canvas, beside the GameController (which points at it); found elsewhere with
// engine::FindObjectOfType<PhaseClock>().
class PhaseClock : public engine::Component {
public:
    enum class Window { Decision, Lock, Action, AuctionRound };

    Scripts::Networking::RoomReference* roomRef = nullptr;

    const PhaseDeadline& Deadline(Window window) const;
    // The room's ping round trip in seconds; 0 while unknown or without a room.
    double RoundTrip() const;
    // At this frame's time: what the server's window has left, what a press has left, and whether a
    // press now still reaches the server in time (see PhaseDeadline).
    double SecondsLeft(Window window) const;
    double SecondsToPress(Window window) const;
    bool Reachable(Window window) const;

    // Begins a window at `seenAt` lasting `seconds` on the server; the room's changes call it, and
    // tests may.
    void Begin(Window window, double seenAt, double seconds);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void OnMatchStateChanged(net::schema::ChangeList changes);
    void OnAuctionChanged(net::schema::ChangeList changes);
    void WatchLockState(LockState& lockState);
    void BeginLock();

    PhaseDeadline _windows[4];
    net::schema::Subscription _matchSubscription;
    net::schema::Subscription _auctionSubscription;
    net::schema::Subscription _lockAddSubscription;
    std::vector<net::schema::Subscription> _lockSubscriptions;
};

} // namespace Korvadel
