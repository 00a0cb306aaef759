// ReplayBar: the replay's control bar over a scene: pause and resume, the speeds, the skip to the next
// turn, what is being shown, and the message that tells why the playback stopped.
#pragma once

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Sprite.h"

#include <array>
#include <chrono>
#include <cstdint>

namespace engine {
class GameObject;
class Image;
class Label;
} // namespace engine

namespace Korvadel::Replay {

class ReplayRunner;
class ReplaySession;

// Its buttons call the runner (so a click, a tap and a key do the same); every frame it shows the
// session's state: the pause or play picture, the speed in use, "REPLAY · TURN n" (watching live:
// "LIVE · TURN n", and how far the view is behind) and the message.
// The bar keeps out of the recorded view: it shows for ShowSeconds of the wall clock (ShowFrames frames
// on a fixed-step clock, where frames may run faster than the wall) after the start and after every
// press, tap or key, and stays while the replay is paused, skipping or over.
class ReplayBar : public engine::Component {
public:
    static constexpr std::array<double, 4> Speeds{1.0, 2.0, 4.0, 8.0};
    static constexpr int ShowFrames = 180;
    static constexpr double ShowSeconds = 3.0;

    ReplaySession* session = nullptr;
    ReplayRunner* runner = nullptr;
    engine::GameObject* bar = nullptr;  // the strip of controls
    engine::Image* pauseIcon = nullptr; // shows pauseSprite while playing, playSprite while paused
    engine::Sprite pauseSprite;
    engine::Sprite playSprite;
    std::array<engine::Image*, 4> speedButtons{}; // the backgrounds of the speed buttons, in Speeds order
    engine::Color speedColour;                    // a speed button's background
    engine::Color inUseColour;                    // the background of the speed in use
    engine::Label* statusLabel = nullptr;
    engine::GameObject* messagePanel = nullptr; // shown while the session has a message
    engine::Label* messageLabel = nullptr;

    void OnPausePressed();
    void OnSpeedPressed(double speed);
    void OnNextTurnPressed();

protected:
    void Start() override;
    void Update(float dt) override;

private:
    void ShowOrHide();
    void ShowAWhile();

    std::int64_t _shownUntilFrame = 0;
    std::chrono::steady_clock::time_point _shownUntil;
};

} // namespace Korvadel::Replay
