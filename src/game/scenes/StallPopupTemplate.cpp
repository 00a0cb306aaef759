// StallPopupTemplate: layout of the stalled match popup.
#include "game/scenes/StallPopupTemplate.h"

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "game/match/MatchStallWatch.h"
#include "game/scenes/GameAssets.h"
#include "game/scenes/Ui.h"
#include "game/scenes/WidgetNames.h"

namespace Korvadel {

namespace {

// Builds the stall watch and the popup it works with, both under the same canvas. The watch comes
// first because the button handlers capture its pointer, and it receives the popup and the message
// label last, once both exist.
constexpr engine::Color InkColour{45, 42, 62, 255}; // the art's outline plum, for words on cream

} // namespace

void BuildStallPopup(engine::GameObject* canvas, GameAssets& assets) {
    // The watch lives on an object of its own, so hiding the popup does not deactivate it.
    auto* watch = engine::GameObject::Create("StallWatch", canvas)->AddComponent<MatchStallWatch>();
    watch->roomReference = &assets.roomReference;

    engine::GameObject* root = Ui::PopupRoot(canvas, WidgetNames::StallPopup);
    engine::GameObject* panel =
        Ui::Picture(root, "Panel", "UI/panel_medium", {270, 470}, {500, 480})->gameObject();
    Ui::PanelHeader(panel, "MATCH STALLED", 500);
    Ui::Picture(panel, "Clock", "Icons/clock", {250, 136}, {64, 64})->raycastTarget = false;
    engine::Label* text = Ui::Text(panel, "Text", "", {250, 250}, {440, 140}, 22, true);
    text->color = InkColour;
    text->wrap = true;
    // The two buttons mirror each other about the panel's middle: centres 135 and 365 lie 115
    // either side of 250, and widths of 200 leave a gap of 30.
    engine::Button* wait =
        Ui::ArtButton(panel, WidgetNames::StallWaitButton, "blue", "WAIT", {135, 400}, {200, 76});
    wait->onClick.AddListener([watch] { watch->Wait(); });
    engine::Button* leave =
        Ui::ArtButton(panel, WidgetNames::StallLeaveButton, "red", "LEAVE", {365, 400}, {200, 76});
    leave->onClick.AddListener([watch] { watch->Leave(); });
    Ui::PopupKeys(*root, wait, leave);
    root->SetActive(false);
    watch->popup = root;
    watch->messageText = text;
}

} // namespace Korvadel
