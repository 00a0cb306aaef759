// SoundRecord: what a backend without an audio device was asked to play: every start, stop and volume
// change, stamped with the backend's clock, so tests and scripted runs can tell which sound was heard when.
#pragma once

#include "platform/Backend.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace platform {

struct SoundEvent {
    enum class Kind { Play, Stop, Volume };
    Kind kind = Kind::Play;
    double time = 0.0;     // the backend's Now() when it happened, seconds
    ChannelId channel = 0; // the channel PlaySound returned
    std::string file;      // the sound file playing on that channel
    bool loop = false;     // Play: repeats until stopped
    float volume = 0.0f;   // Play and Volume: the volume from then on, 0..1 (0: not heard)

    static const char* KindName(Kind kind);
    // One line: "<time> play|stop|volume channel=<n> volume=<v> loop=<0|1> <file>".
    std::string ToLine() const;
};

// Channels keep their files until stopped: the record does not decode the sounds, so it does not know
// when a one-shot would have ended by itself. Like the window backend's mixer it has at most
// MaxOpenChannels channels: a play beyond them takes the place of the oldest one-shot, which would have
// ended long before (a later stop or volume change of that channel records nothing), and is refused (-1)
// when every open channel loops.
// A client runs for hours, match after match: Events() holds only the latest KeptEvents() events, and
// the observer sees every one.
class SoundRecord {
public:
    static constexpr std::size_t MaxOpenChannels = 64;
    static constexpr std::size_t DefaultKeptEvents = 1024; // more than any test or match asks for

    // `now` stamps the events (the backend's clock).
    explicit SoundRecord(std::function<double()> now) : _now(std::move(now)) {
        _open.reserve(MaxOpenChannels);
    }

    // The channel, or -1 when every channel is open and loops.
    ChannelId Play(const std::string& file, bool loop, float volume);
    void Stop(ChannelId channel);
    void SetVolume(ChannelId channel, float volume);

    // The latest events, oldest first.
    const std::deque<SoundEvent>& Events() const { return _events; }
    void Clear() { _events.clear(); }
    // How many of the latest events Events() holds (0: none, for a run that has only the observer). The
    // oldest beyond it are dropped at once.
    void SetKeptEvents(std::size_t kept);
    std::size_t KeptEvents() const { return _kept; }
    std::size_t OpenChannels() const { return _open.size(); }
    // Called with every event as it is recorded (for a log file); empty: none.
    void SetObserver(std::function<void(const SoundEvent&)> observer) { _observer = std::move(observer); }

private:
    void Add(SoundEvent event);

    std::function<double()> _now;
    std::function<void(const SoundEvent&)> _observer;
    std::deque<SoundEvent> _events;
    std::size_t _kept = DefaultKeptEvents;
    struct OpenChannel {
        ChannelId channel = 0;
        const std::string* file = nullptr; // in _files
        bool loop = false;
    };
    std::set<std::string, std::less<>> _files; // every file played, once
    std::vector<OpenChannel> _open;            // channels started and not stopped, oldest first
    ChannelId _nextChannel = 1;
};

} // namespace platform
