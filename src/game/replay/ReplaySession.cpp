// ReplaySession: reading the record ahead, the playback clock and the controls.
#include "game/replay/ReplaySession.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Time.h"

#include <fmt/format.h>

#include <algorithm>

namespace Korvadel::Replay {

// Keeps one event read ahead, from a recorded file or from a queue filled by a live connection,
// and a clock that tells the caller when to play it. The caller peeks at the event, compares its
// time with Now, and pops it once played. Now is the engine's time less an origin, so pausing and
// speeding up work through the engine's time scale, while jumps move the origin. Running out of
// events or a failure sets the stopped flag, after which nothing more is read.
ReplaySession::ReplaySession(std::string path) : _path(std::move(path)), _reader(std::in_place, _path) {
    _origin = engine::Time::time();
    // A record that cannot be opened starts out stopped, so Peek gives nullptr without asking the
    // reader for an entry.
    if (!Ok()) {
        _stopped = true;
        _failed = true;
        _message = _reader->Error();
    }
}

ReplaySession::ReplaySession(Live) : _path("the match watched"), _live(true) {
    _origin = engine::Time::time();
    _liveStart = std::chrono::steady_clock::now();
}

double ReplaySession::LiveNow() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - _liveStart).count();
}

double ReplaySession::SecondsBehind() const {
    if (!_live || (!_next && _arrived.empty())) {
        return 0.0; // the view shows all that has arrived
    }
    // LiveNow runs on the steady clock and ignores the time scale, so the gap grows during a pause
    // and shrinks at speeds above 1x.
    return std::max(0.0, LiveNow() - Now());
}

void ReplaySession::Append(const net::TrafficEvent& event) {
    if (!_live || _liveOver) {
        return;
    }
    net::RecordedEvent& recorded = _arrived.emplace_back();
    recorded.event = event;
    // The record keeps its own copies because it waits in the queue after this call has returned.
    recorded.bytes.assign(event.bytes.begin(), event.bytes.end());
    recorded.text = std::string(event.text);
    recorded.roomName = std::string(event.roomName);
    recorded.seconds = LiveNow();
    recorded.Bind();
}

void ReplaySession::EndLive(std::string message, bool failed) {
    if (!_live || _liveOver) {
        return;
    }
    _liveOver = true;
    _liveFailed = failed;
    _liveMessage = std::move(message);
}

void ReplaySession::SkipToNow() {
    if (!_live) {
        return;
    }
    const double now = LiveNow();
    if (now > Now()) {
        // Moves the clock forward, not back. With engine time 50 and origin 20, Now is 30; if
        // LiveNow is 80, the origin becomes -30 and Now reads 80.
        _origin = engine::Time::time() - now;
    }
    _paused = false;
    _skipping = false;
    ApplyTimeScale();
}

double ReplaySession::Now() const {
    return engine::Time::time() - _origin;
}

void ReplaySession::ReadAhead() {
    if (_next || _stopped) {
        return;
    }
    if (_live) {
        // The queue is emptied before _liveOver is looked at, so what arrived before the end still
        // plays.
        if (!_arrived.empty()) {
            _next = std::move(_arrived.front());
            _arrived.pop_front();
            _next->Bind();
            return;
        }
        if (_liveOver) {
            if (_liveFailed) {
                Fail(_liveMessage);
                return;
            }
            // There is no return here: the block below also ends a skip or a raised speed when the
            // watch ends, unless the view is paused.
            _stopped = true;
            _message = _liveMessage;
            engine::Log::Info("Watching: {0}", _message);
        }
        // Caught up with the match: a catch-up or a skip ends here, and the view goes on at 1x.
        if (!_paused && (_skipping || _speed != 1.0)) {
            engine::Log::Info("Watching: the view has caught up with the match");
            _skipping = false;
            _speed = 1.0;
            ApplyTimeScale();
        }
        return;
    }
    net::TrafficReader::Entry entry = _reader->Next();
    switch (entry.kind) {
    case net::TrafficReader::Entry::Kind::End:
        _stopped = true;
        _message = "End of the recording";
        engine::Log::Info("Replay: the end of {0} (frame {1})", _path, _incomingFrames);
        EndSkip();
        return;
    case net::TrafficReader::Entry::Kind::Damaged:
        // Pop has counted the incoming frames already played, so the one that follows them has the
        // next number.
        Fail(fmt::format("The recording is damaged at frame {0} (line {1}): {2}", _incomingFrames + 1,
                         entry.line, entry.error));
        return;
    case net::TrafficReader::Entry::Kind::Event:
        _nextLine = entry.line;
        _next = std::move(entry.recorded);
        _next->Bind();
        return;
    }
}

const net::RecordedEvent* ReplaySession::Peek() {
    ReadAhead();
    return _next ? &*_next : nullptr;
}

void ReplaySession::Pop() {
    if (!_next) {
        return;
    }
    if (!_next->event.outgoing && _next->event.kind == net::TransportEvent::Kind::Frame) {
        ++_incomingFrames;
    }
    _next.reset();
}

void ReplaySession::Fail(std::string message) {
    if (_failed) {
        return;
    }
    _failed = true;
    _stopped = true;
    // Drops the event read ahead, so Peek returns nullptr from here on even if one was waiting.
    _next.reset();
    engine::Log::Error("Replay stopped: {0}", message);
    _message = std::move(message);
    EndSkip();
}

void ReplaySession::SetSpeed(double speed) {
    // A running skip is not ended: TimeScale still gives SkipSpeed, and the new speed takes over
    // when the skip ends.
    _speed = speed;
    _paused = false;
    ApplyTimeScale();
}

void ReplaySession::TogglePause() {
    // The skip flag is left alone, so a skip paused halfway goes on at SkipSpeed when the pause
    // ends.
    _paused = !_paused;
    ApplyTimeScale();
}

void ReplaySession::SkipToNextTurn(int currentTurn) {
    // A skip begun after the stop would have no later event to end it.
    if (_stopped) {
        return;
    }
    _skipping = true;
    _skipPastTurn = currentTurn;
    _paused = false;
    ApplyTimeScale();
}

void ReplaySession::EndSkip() {
    if (!_skipping) {
        return;
    }
    _skipping = false;
    ApplyTimeScale();
}

void ReplaySession::EndSkipAt(double recordedSeconds) {
    if (!_skipping) {
        return;
    }
    // At 32x, a frame of 1/60 s moves the clock by about half a second, so it can overshoot the
    // event. With engine time 100 and an event recorded at 40, the origin becomes 60 and Now reads
    // 40 again.
    _origin = engine::Time::time() - recordedSeconds;
    EndSkip();
}

double ReplaySession::TimeScale() const {
    if (_paused) {
        return 0.0;
    }
    return _skipping ? SkipSpeed : _speed;
}

void ReplaySession::ApplyTimeScale() const {
    if (auto* engine = engine::Engine::Current()) {
        engine->SetTimeScale(TimeScale());
    }
}

} // namespace Korvadel::Replay
