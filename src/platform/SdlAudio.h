// Sound effects and music through SDL2_mixer, with a silent mode for machines without an audio device.
#pragma once

#include "platform/Backend.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

struct Mix_Chunk;

namespace platform {

// Each PlaySound gets a fresh ChannelId, so a stale id (its sound already over and the mixer channel reused
// by another sound) never stops or changes somebody else's sound.
class SdlAudio {
public:
    using Report = std::function<void(const std::string& message)>;
    enum class Mode {
        Device, // open the default audio device; falls back to Silent (reported) when none opens
        Silent, // never touch an audio device
    };

    SdlAudio(Mode mode, Report report);
    ~SdlAudio();
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    bool IsSilent() const { return !_open; }

    // WAV or OGG. In silent mode the file is only checked (readable, a RIFF/WAVE or Ogg header).
    SoundId Load(const std::string& filePath);
    const std::string& LastLoadError() const { return _lastLoadError; }

    // -1 in silent mode, for an unknown sound, or when every channel is busy.
    ChannelId Play(SoundId sound, bool loop, float volume);
    void Stop(ChannelId channel);
    void SetVolume(ChannelId channel, float volume);
    // True while the sound started as `channel` is still playing.
    bool IsPlaying(ChannelId channel) const;

private:
    int MixerChannelOf(ChannelId channel) const; // -1 when that sound is no longer on a channel

    bool _open = false;
    Report _report;
    std::unordered_map<SoundId, Mix_Chunk*> _chunks; // nullptr values in silent mode
    std::unordered_map<std::string, SoundId> _byPath;
    SoundId _nextSound = 1;
    std::vector<ChannelId> _owners; // per mixer channel: the id of the sound last started on it
    ChannelId _nextChannel = 1;
    std::string _lastLoadError;
};

} // namespace platform
