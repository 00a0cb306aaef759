// SoundPlayer: the singleton set-up and the two sources.
#include "game/profile/SoundPlayer.h"

#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/StoredSettings.h"
#include "game/profile/SettingsKeys.h"
#include "game/profile/SoundReference.h"

#include <string>

namespace Korvadel {

// Settles which sound player stays for the run, publishes it in the shared sound reference and
// applies the stored mutes; OnDestroy withdraws it again. Sounds requested by key reach PlaySound
// through that reference.
void SoundPlayer::Awake() {
    for (SoundPlayer* other : engine::FindObjectsOfType<SoundPlayer>()) {
        if (other != this) {
            engine::Log::Info("A sound player exists already: \"{0}\" removes itself", gameObject()->name());
            gameObject()->SetActive(false);
            engine::Destroy(gameObject());
            // Leaving before registration keeps _registered false, so this duplicate's OnDestroy
            // leaves the first player's entry alone.
            return;
        }
    }
    engine::DontDestroyOnLoad(gameObject());
    if (soundReference != nullptr) {
        soundReference->soundPlayer = this;
        _registered = true;
    }
    // Sets the sources directly; going through SoundReference would write the same values back to
    // the settings.
    SetMuteMusic(engine::StoredSettings::GetInt(SettingsKeys::MusicMute) == 1);
    SetMuteSoundEffects(engine::StoredSettings::GetInt(SettingsKeys::SoundMute) == 1);
}

void SoundPlayer::OnDestroy() {
    // Clears the entry only while it still names this player, so SoundReference finds null rather
    // than a dangling pointer.
    if (_registered && soundReference != nullptr && soundReference->soundPlayer == this) {
        soundReference->soundPlayer = nullptr;
    }
}

void SoundPlayer::PlaySound(std::string_view sound) {
    if (soundEffectsSource == nullptr) {
        engine::Log::Error("SoundPlayer: no effects source to play \"{0}\"", sound);
        return;
    }
    // Expects a clip path such as "Sounds/block"; SoundReference has already looked it up from the
    // key "block".
    soundEffectsSource->PlayOneShot(sound);
}

void SoundPlayer::SetMuteMusic(bool mute) {
    if (musicSource != nullptr) {
        musicSource->SetMute(mute);
    }
}

void SoundPlayer::SetMuteSoundEffects(bool mute) {
    if (soundEffectsSource != nullptr) {
        soundEffectsSource->SetMute(mute);
    }
}

} // namespace Korvadel
