// PopupSettings: the settings popup: toggles that mute the effects and the music, and one that stops
// analytics.
#pragma once

#include "engine/Component.h"

namespace engine {
class Toggle;
}

namespace Korvadel {

struct SoundReference;

// Lifecycle: OnEnable (each time the popup opens) sets the toggles from the stored settings; setting a
// toggle may raise its value-changed event, which writes the same value back. The scene binds each
// toggle's onValueChanged to its handler.
class PopupSettings : public engine::Component {
public:
    engine::Toggle* soundToggle = nullptr;     // on: the effects are muted
    engine::Toggle* musicToggle = nullptr;     // on: the music is muted
    engine::Toggle* analyticsToggle = nullptr; // on: no analytics are collected, the queued ones deleted
    SoundReference* soundReference = nullptr;

    void OnSoundToggle(bool state);
    void OnMusicToggle(bool state);
    void OnAnalyticsToggle(bool state);

protected:
    void OnEnable() override;
};

} // namespace Korvadel
