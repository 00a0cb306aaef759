// PopupSettings: the toggles follow the stored settings and forward to the sound reference.
#include "game/profile/PopupSettings.h"

#include "engine/Log.h"
#include "engine/StoredSettings.h"
#include "engine/Toggle.h"
#include "game/analytics/AnalyticsController.h"
#include "game/profile/SettingsKeys.h"
#include "game/profile/SoundReference.h"

namespace Korvadel {

// Each toggle is optional, and only a stored 1 shows it on.
void PopupSettings::OnEnable() {
    if (soundToggle != nullptr) {
        soundToggle->SetIsOn(engine::StoredSettings::GetInt(SettingsKeys::SoundMute) == 1);
    }
    if (musicToggle != nullptr) {
        musicToggle->SetIsOn(engine::StoredSettings::GetInt(SettingsKeys::MusicMute) == 1);
    }
    if (analyticsToggle != nullptr) {
        analyticsToggle->SetIsOn(engine::StoredSettings::GetInt(SettingsKeys::AnalyticsOff) == 1);
    }
}

void PopupSettings::OnAnalyticsToggle(bool state) {
    // The toggle is on when analytics are off, hence the negation; this path needs no sound
    // reference.
    Networking::AnalyticsController::Get().SetCollectionEnabled(!state);
}

void PopupSettings::OnSoundToggle(bool state) {
    // The sound reference both mutes and stores, so without it "SoundMute" keeps its old value and
    // the toggle shows that again at the next opening.
    if (soundReference == nullptr) {
        engine::Log::Error("PopupSettings: no sound reference to mute the effects");
        return;
    }
    soundReference->SetMuteSoundEffects(state);
}

void PopupSettings::OnMusicToggle(bool state) {
    if (soundReference == nullptr) {
        engine::Log::Error("PopupSettings: no sound reference to mute the music");
        return;
    }
    // Stores "MusicMute" even when no sound player is live; one that wakes later applies the
    // stored choice.
    soundReference->SetMuteMusic(state);
}

} // namespace Korvadel
