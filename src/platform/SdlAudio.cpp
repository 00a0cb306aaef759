// SDL2_mixer playback with per-play channel ids and a clean silent fallback.
#include "platform/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace platform {

namespace {

// Plays sounds through SDL2_mixer: Load gives one id per path, Play starts the chunk on a free
// mixer channel and notes a fresh ChannelId for it in `_owners`, and the other calls find the
// mixer channel again by that id. `_open` separates the two modes: while it is false, Load only
// checks the file's header and Play returns -1.
constexpr int InitialChannels = 16;
// Play doubles the channels when all are busy, 16 to 32 to 64, and then stops growing.
constexpr int MaxChannels = 64;

// Maps 0..1 onto the mixer's 0..128, so 0.5 gives 64; anything above 1 counts as 1.
int MixerVolume(float volume) {
    if (!(volume > 0.0f)) { // also NaN
        return 0;
    }
    return static_cast<int>(std::lround(std::min(volume, 1.0f) * MIX_MAX_VOLUME));
}

// The silent mode still tells a missing or foreign file apart from a sound, so headless runs report the
// same broken paths a real device would.
bool LooksLikeSound(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open sound \"" + path + "\"";
        return false;
    }
    char header[12] = {};
    in.read(header, sizeof header);
    // Bytes 4 to 7 of a RIFF header hold a size that differs from file to file, so they are not
    // compared.
    bool wav =
        in.gcount() == 12 && std::memcmp(header, "RIFF", 4) == 0 && std::memcmp(header + 8, "WAVE", 4) == 0;
    bool ogg = in.gcount() >= 4 && std::memcmp(header, "OggS", 4) == 0;
    if (!wav && !ogg) {
        error = "cannot load sound \"" + path + "\": not a WAV or OGG file";
        return false;
    }
    return true;
}

} // namespace

SdlAudio::SdlAudio(Mode mode, Report report) : _report(std::move(report)) {
    if (mode == Mode::Silent) {
        return;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (_report) {
            _report(std::string("no audio (") + SDL_GetError() + "): sounds are silent");
        }
        return;
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        if (_report) {
            _report(std::string("no audio device (") + Mix_GetError() + "): sounds are silent");
        }
        // Undone by hand because the destructor does nothing while `_open` is false.
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    _open = true;
    // Sized by what the mixer really allocated. 0 marks a channel no sound has used, as ids start
    // at 1.
    _owners.assign(static_cast<std::size_t>(Mix_AllocateChannels(InitialChannels)), 0);
}

SdlAudio::~SdlAudio() {
    if (!_open) {
        return;
    }
    // Channels are halted first so that none is still playing a chunk when it is freed, and chunks
    // go before the device closes.
    Mix_HaltChannel(-1);
    for (auto& [id, chunk] : _chunks) {
        Mix_FreeChunk(chunk);
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

SoundId SdlAudio::Load(const std::string& filePath) {
    // Only successes are remembered, so a path that failed is tried again at the next call.
    if (auto it = _byPath.find(filePath); it != _byPath.end()) {
        return it->second;
    }
    Mix_Chunk* chunk = nullptr;
    if (_open) {
        chunk = Mix_LoadWAV(filePath.c_str());
        if (chunk == nullptr) {
            _lastLoadError = "cannot load sound \"" + filePath + "\": " + Mix_GetError();
            return 0;
        }
    } else if (!LooksLikeSound(filePath, _lastLoadError)) {
        return 0;
    }
    SoundId id = _nextSound++;
    _chunks.emplace(id, chunk);
    _byPath.emplace(filePath, id);
    return id;
}

ChannelId SdlAudio::Play(SoundId sound, bool loop, float volume) {
    auto it = _chunks.find(sound);
    if (!_open || it == _chunks.end()) {
        return -1;
    }
    int channel = Mix_PlayChannel(-1, it->second, loop ? -1 : 0);
    // Growing waits until the mixer has refused; the sound is then tried once more on the new
    // channels.
    if (channel < 0 && static_cast<int>(_owners.size()) < MaxChannels) {
        _owners.resize(static_cast<std::size_t>(Mix_AllocateChannels(static_cast<int>(_owners.size()) * 2)),
                       0);
        channel = Mix_PlayChannel(-1, it->second, loop ? -1 : 0);
    }
    if (channel < 0 || channel >= static_cast<int>(_owners.size())) {
        if (_report) {
            _report(std::string("sound not played: ") + Mix_GetError());
        }
        return -1;
    }
    Mix_Volume(channel, MixerVolume(volume));
    ChannelId id = _nextChannel++;
    // Overwriting the previous owner is what makes its id stale: MixerChannelOf no longer finds
    // it.
    _owners[static_cast<std::size_t>(channel)] = id;
    return id;
}

int SdlAudio::MixerChannelOf(ChannelId channel) const {
    // Refusing 0 keeps it from matching the unused entries in `_owners`.
    if (!_open || channel <= 0) {
        return -1;
    }
    auto it = std::find(_owners.begin(), _owners.end(), channel);
    if (it == _owners.end()) {
        return -1;
    }
    int mixer = static_cast<int>(it - _owners.begin());
    // An id stays in `_owners` after its sound ends, so the mixer is asked whether the channel is
    // still playing.
    return Mix_Playing(mixer) != 0 ? mixer : -1;
}

void SdlAudio::Stop(ChannelId channel) {
    if (int mixer = MixerChannelOf(channel); mixer >= 0) {
        Mix_HaltChannel(mixer);
    }
}

void SdlAudio::SetVolume(ChannelId channel, float volume) {
    if (int mixer = MixerChannelOf(channel); mixer >= 0) {
        Mix_Volume(mixer, MixerVolume(volume));
    }
}

bool SdlAudio::IsPlaying(ChannelId channel) const {
    return MixerChannelOf(channel) >= 0;
}

} // namespace platform
