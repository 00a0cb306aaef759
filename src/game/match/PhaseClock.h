// PhaseClock: the one place of the game scene that knows, for each timed window of the match (the
// decision phase, each lock offer, the action phase, each auction round), when this client saw it begin,
// how long the server gives it and the connection's round trip: every countdown on screen and every
// "too late" check reads it.
#pragma once

#include "engine/Component.h"
#include "game/match/PhaseDeadline.h"
#include "net/schema/Signal.h"

#include <cstdint>
#include <string>

namespace Korvadel::Scripts::Networking {
struct RoomReference;
} // namespace Korvadel::Scripts::Networking

namespace Korvadel {

// The windows and what begins each (the length from the room's configuration message, the auction's
// from its own state):
//   Decision      turnState became "DECISION" (in each turn)                DECISION_TIMEOUT
//   Lock          a lock offer came up: a lock state whose lockingIndex is  LOCK_TIMEOUT
//                 within its player order, or that index moved on
//   Action        turnState became "ACTION"                                 ACTION_TIMEOUT
//   AuctionRound  the auction's status became "BIDDING" or, while bidding,  auction.duration
//                 its round changed (a draw)
// The server starts the auction's timer as it sets the status to BIDDING (and again as it moves the
// round on after a draw), in the same patch as the action phase. When an auction bid on in this action
// phase closes (status "CLOSED"), the server keeps the action phase for at least AUCTION_RESULTS_MS from
// then (within ACTION_TIMEOUT) for the results and the winner's discard: the action window then ends at
// whichever comes later, its own end or that.
//
// A window is seen the first time it is asked about or at the end of the frame that brought it,
// whichever comes first: both are the same frame's time (engine::Time::time()), so a popup that opens a
// second into its phase shows a second less. A window begun before this client joined counts from when
// it was first seen here. A window keeps its values until the same kind begins again; one not yet begun
// has no duration, no seconds left, and refuses no press. The round trip is the room's (the longest of
// its recent ping round trips), 0 before the first pong.
//
// The countdowns on screen count down to the last moment a press still reaches the server
// (SecondsToPress): they read 0 exactly when a press stops counting, never more than the server has left.
//
// One on the game scene's canvas, beside the GameController (which points at it); found elsewhere with
// Find().
class PhaseClock : public engine::Component {
public:
    enum class Window { Decision, Lock, Action, AuctionRound };

    struct Countdown {
        float secondsLeft = 0.0f; // to the last press that counts; 0 when the window is not under way
        float duration = 0.0f;    // its configured length; 0 when not under way or not configured
    };

    Scripts::Networking::RoomReference* roomReference = nullptr;

    // The seconds a press has left in a window of `duration` seconds seen at `seenAt`, at `now` (both on
    // the engine clock) over a connection of `roundTrip` seconds: the one place where a deadline is
    // turned into what the player is shown (PhaseDeadline::SecondsToPress).
    static float SecondsLeft(float duration, double seenAt, double now, double roundTrip = 0.0);

    // The clock of the loaded scenes, or null (a test of a popup on its own).
    static PhaseClock* Find();
    // What the scene's clock gives for `what`, or `fallback` seconds without a clock.
    static float SecondsLeftOr(Countdown (PhaseClock::*what)(), float fallback);

    // The current phase: DECISION and ACTION with their timeouts, LOCK with the current lock offer's.
    Countdown Phase();
    // The action phase's time left; nothing outside the action phase.
    Countdown Action();
    // The lock offer now being decided; nothing outside the lock round or between offers.
    Countdown LockOffer();
    // The auction round under way (while the auction is bidding); its duration is the auction's own (the
    // server shortens it after a draw).
    Countdown AuctionRound();

    const PhaseDeadline& Deadline(Window window) const;
    // The room's ping round trip in seconds, in steps of 10 ms; 0 while unknown or without a room.
    double RoundTrip() const;
    // At this frame's time: what the server's window has left, what a press has left, and whether a
    // press now still reaches the server in time (see PhaseDeadline).
    double SecondsLeft(Window window) const;
    double SecondsToPress(Window window) const;
    bool Reachable(Window window) const;

    // Begins a window at `seenAt` lasting `seconds` on the server, whatever the room shows; for tests.
    void Begin(Window window, double seenAt, double seconds);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    // A window as seen: what it was (the turn, the lock state's key, the lock offer's index or the
    // auction's round) and its deadline.
    struct Sighting {
        std::int32_t turn = -1;
        std::string key;
        std::int32_t step = -1;
        PhaseDeadline deadline;
    };

    bool Joined() const;
    // Sees every window the room shows under way: a new one begins now, one already seen keeps its time.
    void SightAll() const;
    void Sight(Window window, std::int32_t turn, const std::string& key, std::int32_t step,
               double seconds) const;
    Countdown Count(Window window) const;

    // Seen on first reading too, hence mutable: the one record of when each window began.
    mutable Sighting _windows[4];
    mutable std::string _turnState;           // the one the sightings were last made under
    mutable std::int32_t _closeSeenTurn = -1; // the turn whose auction close lengthened the action window
    net::schema::Subscription _frames;
};

} // namespace Korvadel
