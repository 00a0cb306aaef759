// ReplayOverlay: building the replay's control bar.
#include "game/scenes/ReplayOverlay.h"

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Resources.h"
#include "game/replay/ReplayBar.h"
#include "game/scenes/GameAssets.h"
#include "game/scenes/Ui.h"
#include "game/scenes/WidgetNames.h"

#include <fmt/format.h>

namespace Korvadel {

namespace {

// Builds the replay's control bar as a root object of its own, but only when a replay session is
// set. The ReplayBar component comes first, because the button callbacks capture it and the
// widgets built after it are stored in its fields. From then on the presses go to that component,
// which holds the session, the runner, the sprites and the colours it needs to answer them.
constexpr engine::Color BarColour{12, 18, 32, 255};

// A button showing only a picture.
engine::Image* IconButton(engine::GameObject* parent, const std::string& name, const std::string& sprite,
                          engine::Vec2 position, std::function<void()> onClick) {
    // The caption is empty, and the icon sits at {26, 22}, half of the button's 52 by 44, so it is
    // centred.
    engine::Button* button = Ui::MakeButton(parent, name, "", position, {52, 44}, std::move(onClick));
    return Ui::Picture(button->gameObject(), "Icon", sprite, {26, 22}, {30, 30});
}

} // namespace

void BuildReplayOverlay(GameAssets& assets) {
    if (assets.replay == nullptr) {
        return;
    }
    engine::GameObject* root = engine::GameObject::Create(WidgetNames::ReplayOverlay);
    root->transform.Stretch();
    auto* bar = root->AddComponent<Replay::ReplayBar>();
    bar->session = assets.replay;
    bar->runner = assets.replayRunner;
    bar->pauseSprite = engine::Resources::LoadSprite("Replay/pause");
    bar->playSprite = engine::Resources::LoadSprite("Replay/play");
    bar->speedColour = Ui::ButtonColour;
    bar->inUseColour = Ui::AccentColour;

    engine::GameObject* strip = Ui::Panel(root, "Bar", {270, 930}, {540, 60}, BarColour)->gameObject();
    bar->bar = strip;
    bar->pauseIcon = IconButton(strip, WidgetNames::ReplayPauseButton, "Replay/pause", {36, 30},
                                [bar] { bar->OnPausePressed(); });
    bar->statusLabel = Ui::Text(strip, "Status", "REPLAY", {162, 30}, {170, 44}, 17, true);
    bar->statusLabel->shrinkToFit = true;
    // Buttons are 44 wide and 50 apart, which leaves gaps of 6: the first three centres are 276,
    // 326 and 376. The callback copies speed, since the loop variable is gone by the time of a
    // press.
    for (std::size_t i = 0; i < Replay::ReplayBar::Speeds.size(); ++i) {
        const double speed = Replay::ReplayBar::Speeds[i];
        engine::Button* button = Ui::MakeButton(
            strip, fmt::format("Speed{0}x", speed), fmt::format("{0}x", speed),
            {276.0f + 50.0f * static_cast<float>(i), 30}, {44, 40},
            [bar, speed] { bar->OnSpeedPressed(speed); }, 18);
        // Stored under the index of its speed, so the two arrays must stay in step.
        bar->speedButtons[i] = button->gameObject()->GetComponent<engine::Image>();
    }
    IconButton(strip, WidgetNames::ReplayNextTurnButton, "Replay/next_turn", {500, 30},
               [bar] { bar->OnNextTurnPressed(); });

    engine::GameObject* message =
        Ui::Panel(root, "Message", {270, 858}, {520, 76}, Ui::PopupCardColour)->gameObject();
    bar->messageLabel = Ui::Text(message, "Text", "", {260, 38}, {496, 70}, 18);
    bar->messageLabel->wrap = true;
    bar->messageLabel->color = Ui::AccentColour;
    // Hidden only after its label is built and stored.
    message->SetActive(false);
    bar->messagePanel = message;
}

} // namespace Korvadel
