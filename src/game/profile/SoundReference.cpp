// SoundReference: sounds by key, and the stored mute choices.
#include "game/profile/SoundReference.h"

#include "engine/Log.h"
#include "engine/StoredSettings.h"
#include "game/profile/SettingsKeys.h"
#include "game/profile/SoundPlayer.h"

#include <string>

namespace Korvadel {

StringAudioClipDictionary SoundReference::DefaultClips() {
    StringAudioClipDictionary clips;
    for (std::string_view key : Keys) {
        clips.Set(key, "Sounds/" + std::string(key));
    }
    return clips;
}

void SoundReference::PlaySound(std::string_view sound) const {
    const std::string* clip = audioClips.Find(sound);
    if (clip == nullptr) {
        engine::Log::Error("Trying To Play Invalid sound Key: {0}", sound);
        return;
    }
    if (soundPlayer == nullptr) {
        // The lobby creates the sound player; a scene built on its own (a test, a tool) has none.
        engine::Log::Info("No sound player: \"{0}\" is not played", sound);
        return;
    }
    soundPlayer->PlaySound(*clip);
}

void SoundReference::SetMuteSoundEffects(bool mute) const {
    if (soundPlayer != nullptr) {
        soundPlayer->SetMuteSoundEffects(mute);
    }
    engine::StoredSettings::SetInt(SettingsKeys::SoundMute, mute ? 1 : 0);
}

void SoundReference::SetMuteMusic(bool mute) const {
    if (soundPlayer != nullptr) {
        soundPlayer->SetMuteMusic(mute);
    }
    engine::StoredSettings::SetInt(SettingsKeys::MusicMute, mute ? 1 : 0);
}

} // namespace Korvadel
