// SoundRecord: what a backend without an audio device was asked to play: every start, stop and volume
// change, stamped with the backend's clock, so tests and scripted runs can tell which sound was heard when.
#pragma once

#include "platform/Backend.h"

#include <functional>
#include <string>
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
// when a one-shot would have ended by itself.
class SoundRecord {
public:
    // `now` stamps the events (the backend's clock).
    explicit SoundRecord(std::function<double()> now) : _now(std::move(now)) {}

    ChannelId Play(const std::string& file, bool loop, float volume);
    void Stop(ChannelId channel);
    void SetVolume(ChannelId channel, float volume);

    const std::vector<SoundEvent>& Events() const { return _events; }
    void Clear() { _events.clear(); }
    // Called with every event as it is recorded (for a log file); empty: none.
    void SetObserver(std::function<void(const SoundEvent&)> observer) { _observer = std::move(observer); }

private:
    void Add(SoundEvent event);

    std::function<double()> _now;
    std::function<void(const SoundEvent&)> _observer;
    std::vector<SoundEvent> _events;
    std::vector<std::pair<ChannelId, std::string>> _open; // channels started and not stopped, with files
    ChannelId _nextChannel = 1;
};

} // namespace platform
