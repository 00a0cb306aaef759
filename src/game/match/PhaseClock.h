// PhaseClock: when this client saw each timed stretch of the match begin (the decision phase, each lock
// offer, the action phase, each auction round) and how many seconds of it are left from there.
#pragma once

#include "engine/Component.h"
#include "net/schema/Signal.h"

#include <cstdint>
#include <string>

namespace Korvadel::Scripts::Networking {
struct RoomReference;
} // namespace Korvadel::Scripts::Networking

namespace Korvadel {

// One in the game scene. Every countdown of the match reads it, so a popup that opens a second into its
// phase shows a second less, and an auction round after a draw counts from the patch that started it,
// not from when its screen is set up. A stretch is seen the first time it is asked about or at the end
// of the frame that brought it, whichever comes first; both are the same frame's time.
//
// The seconds left are those of the configured duration less what has passed since the sighting: never
// more than the duration, never below 0. A stretch begun before this client joined counts from when it
// was first seen here.
class PhaseClock : public engine::Component {
public:
    struct Countdown {
        float secondsLeft = 0.0f; // 0 when the stretch is not under way
        float duration = 0.0f;    // its configured length; 0 when not under way or not configured
    };

    Scripts::Networking::RoomReference* roomReference = nullptr;

    // The seconds left of a stretch of `duration` seconds seen at `seenAt`, at `now` (both on the engine
    // clock): the one place where a deadline is turned into what the player is shown.
    static float SecondsLeft(float duration, double seenAt, double now);

    // The clock of the loaded scenes, or null (a test of a popup on its own).
    static PhaseClock* Find();
    // What the scene's clock gives for `what`, or `fallback` seconds without a clock.
    static float SecondsLeftOr(Countdown (PhaseClock::*what)(), float fallback);

    // The current phase: DECISION and ACTION with their timeouts, LOCK with the current lock offer's.
    Countdown Phase();
    // The action phase's time left; nothing outside the action phase.
    Countdown Action();
    // The lock offer now being decided (the lock state whose lockingIndex is within its order).
    Countdown LockOffer();
    // The auction round under way: round 0 begins with the action phase, each later one with its round
    // number; its duration is the auction's own (the server shortens it after a draw).
    Countdown AuctionRound();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    struct Sighting {
        std::int32_t turn = -1;
        std::string phase;
        std::string lock;       // the lock state's key
        std::int32_t step = -1; // the lock offer's index or the auction's round
        double seenAt = 0.0;
    };

    bool Joined() const;
    // The time `current` was first seen: the stored sighting, or now when it names something new.
    static double SeenAt(Sighting& stored, const Sighting& current);
    void SightAll();

    Sighting _phase;
    Sighting _lock;
    Sighting _round;
    net::schema::Subscription _frames;
};

} // namespace Korvadel
