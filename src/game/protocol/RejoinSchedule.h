// RejoinSchedule: the course of taking a seat back: when each try starts, how long a try may hang, and
// when the hold is over. Plain logic on the times it is given; NetworkHandler runs the tries.
#pragma once

#include <chrono>

namespace Korvadel::Scripts::Networking {

// The first try starts at once. A try that fails is followed by the next after a pause that doubles
// from FirstPause up to LongestPause (0.25, 0.5, 1, 1, ... s); a try with no answer within
// AttemptTimeout (a black hole) has failed. Once the hold is over no try starts: a try still in flight
// then runs to its answer or its timeout, and the course gives up only after it.
//
// The server's refusal ("expired": no seat held for this session) is final only after RefusalGrace: a
// connection this client dropped itself (a state that missed a frame) may not have reached the server
// yet when the first try does, and the seat is held only once it has.
class RejoinSchedule {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds AttemptTimeout{3000};
    static constexpr std::chrono::milliseconds FirstPause{250};
    static constexpr std::chrono::milliseconds LongestPause{1000};
    static constexpr std::chrono::milliseconds RefusalGrace{2000};

    enum class Step {
        Wait,     // nothing to do now
        Start,    // start a try (then AttemptStarted)
        TimedOut, // the try in flight has hung too long (then AttemptFailed)
        GiveUp,   // the hold is over and no try is in flight
    };

    RejoinSchedule(Clock::time_point start, std::chrono::milliseconds hold);

    Step Next(Clock::time_point now) const;
    void AttemptStarted(Clock::time_point now);
    void AttemptFailed(Clock::time_point now);
    // A refusal at `now` ends the course (else the next try comes as after any failure).
    bool RefusalIsFinal(Clock::time_point now) const { return now - _start >= RefusalGrace; }

    bool InFlight() const { return _inFlight; }
    int Attempts() const { return _attempts; }
    // The seconds of the hold left at `now`, never below 0.
    float SecondsLeft(Clock::time_point now) const;
    Clock::time_point StartedAt() const { return _start; }
    std::chrono::milliseconds Hold() const { return _hold; }

private:
    Clock::time_point _start;
    std::chrono::milliseconds _hold;
    Clock::time_point _deadline;
    Clock::time_point _nextAttemptAt;
    Clock::time_point _attemptStartedAt;
    int _attempts = 0;
    bool _inFlight = false;
};

} // namespace Korvadel::Scripts::Networking
