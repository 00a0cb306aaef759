// PhaseDeadline: one timed window of the match (a decision phase, a lock offer, an action phase, an
// auction round) as this client sees it: when the client saw it begin, how long the server gives it,
// and from those and the connection's round trip when the server's window ends and whether a press
// still reaches the server in time.
#pragma once

namespace Korvadel {

// The server starts its timer as it sends the change; the change reaches this client about half a round
// trip later, and a command sent back needs about as long again. So, on the game clock:
//   EndsAt      = seenAt + duration - roundTrip / 2   (the server's window ends)
//   LastPressAt = EndsAt - roundTrip / 2 - SendMargin  (the last moment a command arrives in time)
// SendMargin covers the server's patch interval (a change goes out up to 50 ms after it was made) and a
// frame of the client. A window without a duration (none begun, or no configuration) has no seconds
// left and refuses no press: the server decides then.
class PhaseDeadline {
public:
    static constexpr double SendMargin = 0.15; // seconds

    PhaseDeadline() = default;
    PhaseDeadline(double seenAt, double duration) : _seenAt(seenAt), _duration(duration) {}

    bool Begun() const { return _duration > 0.0; }
    double SeenAt() const { return _seenAt; }
    double Duration() const { return _duration; }

    double EndsAt(double roundTrip) const;
    double LastPressAt(double roundTrip) const;
    // Seconds the server's window has left at `now`: EndsAt - now, never below 0 nor above the
    // duration.
    double SecondsLeft(double now, double roundTrip) const;
    // Seconds left at `now` for a press to arrive in time: LastPressAt - now, within the same bounds.
    double SecondsToPress(double now, double roundTrip) const;
    // A command sent at `now` reaches the server before its window ends (always, for a window not
    // begun).
    bool Reachable(double now, double roundTrip) const;

private:
    double _seenAt = 0.0;
    double _duration = 0.0;
};

} // namespace Korvadel
