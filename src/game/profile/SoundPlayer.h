// SoundPlayer: the one sound player of the run: plays the effects and the music, each mutable, and
// outlives scene changes.
#pragma once

#include "engine/Component.h"

#include <string_view>

namespace engine {
class AudioSource;
}

namespace Korvadel {

struct SoundReference;

// Lifecycle: Awake, with the references set: when another sound player is active, this one deactivates
// and destroys its own object at once, so neither it nor its sources ever play (the first one stays
// the only one); otherwise it keeps its object across scene loads, registers with the sound reference
// and applies the stored "MusicMute" and "SoundMute". Put it first on its object, before the sources
// (or put the sources below it), so that a second player goes before they wake.
class SoundPlayer : public engine::Component {
public:
    engine::AudioSource* soundEffectsSource = nullptr; // the effects, one-shots that may overlap
    engine::AudioSource* musicSource = nullptr;        // the music: its clip and start set by the scene
    SoundReference* soundReference = nullptr;

    // Plays `sound` (a clip) once on the effects source, over whatever plays.
    void PlaySound(std::string_view sound);
    void SetMuteMusic(bool mute);
    void SetMuteSoundEffects(bool mute);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    bool _registered = false;
};

} // namespace Korvadel
