// DemoController: the behaviour of the start-up demo: counts clicks, shows the slider and toggle values,
// and keeps the greeting floating.
#pragma once

#include "engine/Button.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Label.h"
#include "engine/Ref.h"
#include "engine/Sequence.h"
#include "engine/Slider.h"
#include "engine/Toggle.h"

namespace app {

class DemoController : public engine::Component {
public:
    // Set by the scene builder; any of them may be missing, and is then left out.
    engine::Ref<engine::Button> clickButton;
    engine::Ref<engine::Label> clickCount; // "Clicks: {0}"
    engine::Ref<engine::Slider> volumeSlider;
    engine::Ref<engine::Label> volumeLabel; // "Volume: {0}"
    engine::Ref<engine::Toggle> musicToggle;
    engine::Ref<engine::Label> musicLabel; // "Music: on" / "Music: off"
    engine::Ref<engine::Label> greeting;   // floats up and down and breathes, forever

    int clicks() const { return _clicks; }

protected:
    void OnEnable() override;  // listens to the widgets
    void Start() override;     // shows the initial values, starts the greeting
    void OnDisable() override; // stops listening

private:
    void OnClicked();
    void ShowVolume(float value);
    void ShowMusic(bool on);
    void FloatGreeting(bool up); // one half of the greeting's loop; the other half follows on completion

    int _clicks = 0;
    engine::ListenerHandle _clickListener = 0, _volumeListener = 0, _musicListener = 0;
    engine::Sequence _pop; // the count label's pop after a click
};

} // namespace app
