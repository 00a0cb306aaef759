// PhaseDeadline: the window's ends on the game clock.
#include "game/match/PhaseDeadline.h"

#include <algorithm>

namespace Korvadel {

double PhaseDeadline::EndsAt(double roundTrip) const {
    return _seenAt + _duration - std::max(roundTrip, 0.0) / 2.0;
}

double PhaseDeadline::LastPressAt(double roundTrip) const {
    return EndsAt(roundTrip) - std::max(roundTrip, 0.0) / 2.0 - SendMargin;
}

double PhaseDeadline::SecondsLeft(double now, double roundTrip) const {
    return Begun() ? std::clamp(EndsAt(roundTrip) - now, 0.0, _duration) : 0.0;
}

double PhaseDeadline::SecondsToPress(double now, double roundTrip) const {
    return Begun() ? std::clamp(LastPressAt(roundTrip) - now, 0.0, _duration) : 0.0;
}

bool PhaseDeadline::Reachable(double now, double roundTrip) const {
    return !Begun() || now <= LastPressAt(roundTrip);
}

} // namespace Korvadel
