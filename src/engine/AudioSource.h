// AudioSource: plays sounds from the assets through the backend: one looping or single sound at a time
// (Play), any number of overlapping effects (PlayOneShot), per-source and global mute.
#pragma once

#include "engine/Component.h"
#include "platform/Backend.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// Sounds are resources by path without extension, "Sounds/click": assets/Sounds/click.wav, else .ogg
// (Resources.h). A sound that is missing or cannot be loaded is logged once per path and plays nothing.
// Without a backend (tests) nothing is heard but the files are still looked up.
//
// A muted source (its own mute, or the global mute) keeps its Play sound running at volume 0, so
// unmuting brings it back where it is; one-shots started while muted are not played at all. The
// source stops everything it plays when it becomes inactive or is destroyed; Play and PlayOneShot on
// an inactive source are refused with an error. The last 32 one-shots are remembered for Stop and for
// volume changes (effects are short; older ones are left to end by themselves).
class AudioSource : public Component {
public:
    std::string clip;         // what Play plays
    bool loop = false;        // Play repeats until Stop
    bool playOnAwake = false; // Play when the source first becomes active

    float volume() const { return _volume; }
    void SetVolume(float volume); // 0..1; applies to what is playing too
    bool mute() const { return _mute; }
    void SetMute(bool mute);

    // Starts `clip` (stopping this source's previous Play sound; one-shots go on).
    void Play();
    // Starts `clipPath` once, on top of whatever plays, at volume() * volumeScale.
    void PlayOneShot(std::string_view clipPath, float volumeScale = 1.0f);
    // Stops the Play sound and the remembered one-shots.
    void Stop();
    // The backend channel of the Play sound (-1 when none was started since the last Stop).
    platform::ChannelId channel() const { return _channel; }

    // Mutes every source of the current engine (AudioListener-style); applies at once.
    static void SetGlobalMute(bool mute);
    static bool globalMute();

protected:
    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend struct AudioRegistry;
    bool Silenced() const;
    void ApplyVolume();
    platform::ChannelId StartChannel(std::string_view path, bool repeat, float volume);

    float _volume = 1.0f;
    bool _mute = false;
    platform::ChannelId _channel = -1;
    std::vector<std::pair<platform::ChannelId, float>> _oneShots; // channel, volume scale
};

} // namespace engine
