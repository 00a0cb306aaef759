// AudioSource: sound lookup and caching, channels, volume and mute.
#include "engine/AudioSource.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Resources.h"

#include <algorithm>
#include <map>

namespace engine {

// Per engine: the loaded sounds by path, the global mute and the live sources.
struct AudioRegistry {
    // The transparent comparison lets SoundFor search by string_view without building a string.
    std::map<std::string, platform::SoundId, std::less<>> sounds; // 0: missing or unloadable (logged)
    bool globalMute = false;
    // Plain pointers, not owned: Awake adds each source and OnDestroy takes it out before it is
    // freed.
    std::vector<AudioSource*> sources;
};

namespace {
constexpr std::size_t RememberedOneShots = 32;

AudioRegistry& Registry() {
    return Engine::Require().GetService<AudioRegistry>();
}

// The backend's id for `path`, loading it the first time; 0 when it cannot be played (logged once).
platform::SoundId SoundFor(std::string_view path) {
    AudioRegistry& registry = Registry();
    auto cached = registry.sounds.find(path);
    if (cached != registry.sounds.end()) {
        return cached->second;
    }
    platform::SoundId id = 0;
    const std::string file = Resources::FindFile(path, {".wav", ".ogg"});
    if (file.empty()) {
        Log::Error("AudioSource: no sound \"{0}\" (.wav or .ogg) under {1}", path, Resources::root());
    } else if (platform::Backend* backend = Engine::Require().backend()) {
        id = backend->LoadSound(file);
        if (id == 0) {
            Log::Error("AudioSource: cannot load {0}: {1}", file, backend->LastLoadError());
        }
    }
    // Failures are stored as 0 as well, so a bad path is searched for and logged only the first
    // time.
    registry.sounds.emplace(std::string(path), id);
    return id;
}
} // namespace

void AudioSource::Awake() {
    // Registering comes before playing, so the source is already within reach of SetGlobalMute
    // when its first sound starts.
    Registry().sources.push_back(this);
    if (playOnAwake) {
        Play();
    }
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    Stop();
    std::erase(Registry().sources, this);
}

bool AudioSource::Silenced() const {
    return _mute || Registry().globalMute;
}

// Returns -1 when nothing was started, which callers treat as no channel.
platform::ChannelId AudioSource::StartChannel(std::string_view path, bool repeat, float volume) {
    if (!isActiveAndEnabled()) {
        Log::Error("AudioSource on \"{0}\": cannot play \"{1}\" while inactive", gameObject()->name(), path);
        return -1;
    }
    // The lookup runs before the backend check, so a missing file is reported even without a
    // backend.
    const platform::SoundId sound = SoundFor(path);
    platform::Backend* backend = Engine::Require().backend();
    if (sound == 0 || backend == nullptr) {
        return -1;
    }
    // A scale above 1 can push the product out of range: volume 0.8 with scale 1.5 gives 1.2,
    // played at 1.
    return backend->PlaySound(sound, repeat, std::clamp(volume, 0.0f, 1.0f));
}

void AudioSource::Play() {
    if (platform::Backend* backend = Engine::Require().backend(); backend != nullptr && _channel >= 0) {
        backend->StopChannel(_channel);
    }
    // Cleared before the clip check, so a Play that fails does not leave the id of the stopped
    // channel behind.
    _channel = -1;
    if (clip.empty()) {
        Log::Error("AudioSource on \"{0}\": Play without a clip", gameObject()->name());
        return;
    }
    // A muted source still starts its sound, at volume 0, so that ApplyVolume can make it audible
    // later.
    _channel = StartChannel(clip, loop, Silenced() ? 0.0f : _volume);
}

void AudioSource::PlayOneShot(std::string_view clipPath, float volumeScale) {
    if (Silenced()) {
        return;
    }
    const platform::ChannelId channel = StartChannel(clipPath, false, _volume * volumeScale);
    if (channel < 0) {
        return;
    }
    // The scale is stored instead of the final volume so that ApplyVolume can recompute it: scale
    // 0.5 gives 0.5 at full volume and 0.2 after SetVolume(0.4).
    _oneShots.emplace_back(channel, volumeScale);
    if (_oneShots.size() > RememberedOneShots) {
        // The 33rd entry pushes out the oldest, which plays on but no longer follows Stop, mute or
        // volume changes.
        _oneShots.erase(_oneShots.begin());
    }
}

void AudioSource::Stop() {
    // Without a current engine or a backend there is nothing to stop, and the channels are simply
    // forgotten.
    platform::Backend* backend = Engine::Current() != nullptr ? Engine::Current()->backend() : nullptr;
    if (backend != nullptr) {
        if (_channel >= 0) {
            backend->StopChannel(_channel);
        }
        for (const auto& [channel, scale] : _oneShots) {
            backend->StopChannel(channel);
        }
    }
    _channel = -1;
    _oneShots.clear();
}

void AudioSource::SetVolume(float volume) {
    _volume = std::clamp(volume, 0.0f, 1.0f);
    ApplyVolume();
}

void AudioSource::SetMute(bool mute) {
    _mute = mute;
    ApplyVolume();
}

void AudioSource::ApplyVolume() {
    platform::Backend* backend = Engine::Require().backend();
    if (backend == nullptr) {
        return;
    }
    const bool silenced = Silenced();
    if (_channel >= 0) {
        backend->SetChannelVolume(_channel, silenced ? 0.0f : _volume);
    }
    for (const auto& [channel, scale] : _oneShots) {
        // One-shots already running when the mute comes are turned down to 0, not stopped, and
        // return on unmute if they have not ended.
        backend->SetChannelVolume(channel, silenced ? 0.0f : std::clamp(_volume * scale, 0.0f, 1.0f));
    }
}

void AudioSource::SetGlobalMute(bool mute) {
    AudioRegistry& registry = Registry();
    registry.globalMute = mute;
    for (AudioSource* source : registry.sources) {
        // Each source works out its own silence again, so lifting the global mute leaves a source
        // with its own mute silent.
        source->ApplyVolume();
    }
}

bool AudioSource::globalMute() {
    return Registry().globalMute;
}

} // namespace engine
