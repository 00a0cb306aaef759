// ReplaySession: one recorded session being played back: the record read ahead one event at a time, the
// playback clock, the speed controls and where (and why) the playback stopped. Shared by every lobby's
// replay handler and every scene's replay bar for the whole run.
//
// A live session plays a match being watched: the events come from a connection open now (Append, as
// they arrive, stamped with the seconds since the session began) instead of a file, so the same
// controls hold the view back (pause), catch it up (a faster speed, which falls back to 1x once the
// view has caught up with the match, as does a skip) or jump to now (SkipToNow).
#pragma once

#include "net/TrafficRecord.h"

#include <chrono>
#include <deque>
#include <optional>
#include <string>

namespace Korvadel::Replay {

class ReplaySession {
public:
    static constexpr double SkipSpeed = 32.0; // how fast a skip to the next turn runs

    // Opens the record; Ok() is false (Error() says why) when it cannot be read or is of a format
    // version this build does not know. The clock starts at the engine's time of this call.
    explicit ReplaySession(std::string path);
    struct Live {};
    explicit ReplaySession(Live);

    bool Ok() const { return _live || _reader->Ok(); }
    const std::string& Error() const { return _live ? _message : _reader->Error(); }
    const std::string& Path() const { return _path; }

    // Seconds of the record played so far (the engine's clock since the start).
    double Now() const;

    // The next recorded event, or nullptr once the record is over (its end, or its first damaged line:
    // Stopped() then says so).
    const net::RecordedEvent* Peek();
    // The event Peek returned has been played.
    void Pop();
    // The number the next incoming frame has (from 1, as korvadel-roomdump --replay numbers them).
    long long NextFrameNumber() const { return _incomingFrames + 1; }
    // The record line the next event comes from.
    long long NextLine() const { return _nextLine; }

    // Ends the playback here with `message` (the first call counts): a damaged line or a frame that does
    // not decode. Logged once at error level.
    void Fail(std::string message);
    // Nothing more will be played: the end of the record, or a failure.
    bool Stopped() const { return _stopped; }
    bool Failed() const { return _failed; }
    // What the replay bar tells: why the playback stopped; empty while it plays.
    const std::string& Message() const { return _message; }

    // --- controls: the engine's time scale follows them (ApplyTimeScale).
    double Speed() const { return _speed; }
    bool Paused() const { return _paused; }
    bool Skipping() const { return _skipping; }
    void SetSpeed(double speed); // 1, 2, 4 or 8; ends a pause
    void TogglePause();
    // Runs at SkipSpeed until the first decision phase of a turn after `currentTurn` (EndSkip).
    void SkipToNextTurn(int currentTurn);
    int SkipPastTurn() const { return _skipPastTurn; }
    void EndSkip();
    // Ends a skip at the event recorded at `recordedSeconds` (the next turn's decision phase): the clock
    // is set back to that moment, so what follows plays at its recorded distance from it.
    void EndSkipAt(double recordedSeconds);
    // --- live sessions
    bool IsLive() const { return _live; }
    // Seconds since the live session began, on the wall clock.
    double LiveNow() const;
    // How far the view is behind the match, in seconds (0 when it shows what has arrived).
    double SecondsBehind() const;
    // An event of the watched connection, as it happens.
    void Append(const net::TrafficEvent& event);
    // The watched connection is over: once what has arrived has played, the session stops with
    // `message`; `failed` tells a watch that went wrong (no match to watch, a lost connection).
    void EndLive(std::string message, bool failed);
    // Plays at once what has arrived (the view jumps to now).
    void SkipToNow();

    // paused: 0; skipping: SkipSpeed; else the speed.
    double TimeScale() const;
    void ApplyTimeScale() const;

private:
    void ReadAhead();

    std::string _path;
    std::optional<net::TrafficReader> _reader; // a recorded session's
    bool _live = false;
    std::chrono::steady_clock::time_point _liveStart;
    std::deque<net::RecordedEvent> _arrived; // live: not yet played
    bool _liveOver = false;
    bool _liveFailed = false;
    std::string _liveMessage;
    double _origin = 0.0;
    std::optional<net::RecordedEvent> _next;
    long long _nextLine = 0;
    long long _incomingFrames = 0;
    bool _stopped = false;
    bool _failed = false;
    std::string _message;
    double _speed = 1.0;
    bool _paused = false;
    bool _skipping = false;
    int _skipPastTurn = 0;
};

} // namespace Korvadel::Replay
