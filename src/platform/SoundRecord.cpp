// SoundRecord: recording the plays, stops and volume changes of a silent backend.
#include "platform/SoundRecord.h"

#include <algorithm>
#include <cstdio>

namespace platform {

// Turns play, stop and volume requests into stamped events and tracks the channels still open.
// Play opens a channel; Stop and SetVolume look it up, so a request for a channel that is not open
// leaves no event. The events go through Add, which hands them to the observer first and then to
// the bounded history.
const char* SoundEvent::KindName(Kind kind) {
    switch (kind) {
    case Kind::Play:
        return "play";
    case Kind::Stop:
        return "stop";
    case Kind::Volume:
        return "volume";
    }
    return "?";
}

std::string SoundEvent::ToLine() const {
    // The buffer holds just the fields before the file name, which is appended as a string, so a
    // long path is not cut.
    char head[128];
    std::snprintf(head, sizeof head, "%.3f %s channel=%d volume=%.3f loop=%d ", time, KindName(kind), channel,
                  static_cast<double>(volume), loop ? 1 : 0);
    return head + file;
}

ChannelId SoundRecord::Play(const std::string& file, bool loop, float volume) {
    if (_open.size() >= MaxOpenChannels) {
        auto oneShot =
            std::find_if(_open.begin(), _open.end(), [](const OpenChannel& open) { return !open.loop; });
        if (oneShot == _open.end()) {
            return -1;
        }
        // _open is in start order, so the match is the oldest one-shot. It leaves without a Stop
        // event.
        _open.erase(oneShot);
    }
    const ChannelId channel = _nextChannel++;
    // A set does not move its elements, so this pointer stays good as more files are inserted.
    _open.push_back({channel, &*_files.insert(file).first, loop});
    Add({SoundEvent::Kind::Play, _now(), channel, file, loop, std::clamp(volume, 0.0f, 1.0f)});
    return channel;
}

void SoundRecord::Stop(ChannelId channel) {
    auto it = std::find_if(_open.begin(), _open.end(),
                           [channel](const OpenChannel& open) { return open.channel == channel; });
    if (it == _open.end()) {
        return; // never started, or stopped already: nothing was playing there
    }
    // Built before the erase, which invalidates the iterator.
    SoundEvent event{SoundEvent::Kind::Stop, _now(), channel, *it->file, false, 0.0f};
    _open.erase(it);
    Add(std::move(event));
}

void SoundRecord::SetVolume(ChannelId channel, float volume) {
    auto it = std::find_if(_open.begin(), _open.end(),
                           [channel](const OpenChannel& open) { return open.channel == channel; });
    if (it == _open.end()) {
        return;
    }
    Add({SoundEvent::Kind::Volume, _now(), channel, *it->file, false, std::clamp(volume, 0.0f, 1.0f)});
}

void SoundRecord::SetKeptEvents(std::size_t kept) {
    _kept = kept;
    while (_events.size() > _kept) {
        _events.pop_front();
    }
}

void SoundRecord::Add(SoundEvent event) {
    if (_observer) {
        _observer(event);
    }
    // With _kept at 0 the test below would hold for an empty deque and pop from it.
    if (_kept == 0) {
        return;
    }
    if (_events.size() >= _kept) {
        _events.pop_front();
    }
    _events.push_back(std::move(event));
}

} // namespace platform
