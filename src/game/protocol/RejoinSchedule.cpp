// RejoinSchedule: the tries' times and the hold.
#include "game/protocol/RejoinSchedule.h"

#include <algorithm>

namespace Korvadel::Scripts::Networking {

// Decides from the times passed in what the retry loop does next: the caller polls Next, which
// changes nothing, and reports back through AttemptStarted and AttemptFailed.
RejoinSchedule::RejoinSchedule(Clock::time_point start, std::chrono::milliseconds hold)
    : _start(start), _hold(hold), _deadline(start + hold), _nextAttemptAt(start) {}

RejoinSchedule::Step RejoinSchedule::Next(Clock::time_point now) const {
    if (_inFlight) {
        return now - _attemptStartedAt > AttemptTimeout ? Step::TimedOut : Step::Wait;
    }
    if (now >= _deadline) {
        return Step::GiveUp;
    }
    return now >= _nextAttemptAt ? Step::Start : Step::Wait;
}

void RejoinSchedule::AttemptStarted(Clock::time_point now) {
    ++_attempts;
    _inFlight = true;
    _attemptStartedAt = now;
}

void RejoinSchedule::AttemptFailed(Clock::time_point now) {
    _inFlight = false;
    // The shift stops at 4, so the product stays small however many tries fail: the third failure
    // gives 250 ms * 4 = 1000 ms, the sixth 250 ms * 16 = 4000 ms, cut to 1000 ms.
    const auto pause = FirstPause * (1 << std::min(std::max(_attempts - 1, 0), 4));
    _nextAttemptAt = now + std::min<std::chrono::milliseconds>(pause, LongestPause);
}

float RejoinSchedule::SecondsLeft(Clock::time_point now) const {
    return std::max(0.0f, std::chrono::duration<float>(_deadline - now).count());
}

} // namespace Korvadel::Scripts::Networking
