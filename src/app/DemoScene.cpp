// Builds the demo scene: objects, widgets, sprites from assets/demo, layout and references.
#include "app/DemoScene.h"

#include "app/DemoController.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Resources.h"
#include "engine/Slider.h"
#include "engine/Toggle.h"

#include <string>

namespace app {

namespace {

using engine::GameObject;
using engine::Vec2;
using platform::Color;

// Builds the demo's object tree in code and hands its widgets and labels to a DemoController on
// the root. BuildDemoScene places the logo, titles and panel; one builder each for button, slider
// and toggle then fills the panel. Each builder returns its widget for the caller to store and
// puts the label that goes with it straight into the controller, which writes that label's text
// later. Positions are counted from the top centre of the direct parent.
const Color Gold{255, 208, 112, 255};
const Color Pale{226, 232, 245, 255};
const Color Muted{140, 156, 190, 255};

// Centred on `centre`, measured from the parent's top centre.
void PlaceFromTop(GameObject& object, Vec2 centre, Vec2 size) {
    // Equal anchors make a single point at the parent's top centre, so sizeDelta is the full size
    // and y the distance down to the object's centre. The title at y 250 with height 70 thus
    // covers 215 to 285.
    object.transform.anchorMin = object.transform.anchorMax = {0.5f, 0.0f};
    object.transform.pivot = {0.5f, 0.5f};
    object.transform.anchoredPosition = centre;
    object.transform.sizeDelta = size;
}

engine::Label* AddLabel(GameObject& parent, const std::string& name, const std::string& text, float size,
                        bool bold, Color color, Vec2 centre, Vec2 box) {
    GameObject* object = parent.AddChild(name);
    PlaceFromTop(*object, centre, box);
    auto* label = object->AddComponent<engine::Label>(text);
    label->fontSize = size;
    label->bold = bold;
    label->color = color;
    return label;
}

// Returns the component rather than the object, so callers can change the image and still reach
// the object through gameObject().
engine::Image* AddImage(GameObject& parent, const std::string& name, const std::string& sprite, Vec2 centre,
                        Vec2 size) {
    GameObject* object = parent.AddChild(name);
    PlaceFromTop(*object, centre, size);
    return object->AddComponent<engine::Image>(engine::Resources::LoadSprite(sprite));
}

// The face is the clickable object and the caption its child. The 88 high face at y 150 ends at
// 194, and the count label, 40 high at y 228, begins at 208, which leaves a gap of 14.
engine::Button* BuildButton(GameObject& panel, DemoController& controller) {
    engine::Image* face = AddImage(panel, "ClickButton", "demo/button", {0, 150}, {320, 88});
    auto* button = face->gameObject()->AddComponent<engine::Button>();
    GameObject* text = face->gameObject()->AddChild("Text");
    text->transform.Stretch();
    text->transform.anchoredPosition = {0, -3}; // sits on the face, above its shadow
    auto* label = text->AddComponent<engine::Label>("Click me");
    label->fontSize = 30;
    label->bold = true;
    label->color = {92, 44, 8, 255};
    controller.clickCount = AddLabel(panel, "ClickCount", "", 26, false, Pale, {0, 228}, {300, 40});
    return button;
}

engine::Slider* BuildSlider(GameObject& panel, DemoController& controller) {
    controller.volumeLabel = AddLabel(panel, "VolumeLabel", "", 24, false, Pale, {0, 300}, {300, 36});
    GameObject* root = panel.AddChild("VolumeSlider");
    PlaceFromTop(*root, {0, 350}, {360, 48});
    auto* slider = root->AddComponent<engine::Slider>();

    GameObject* track = root->AddChild("Background");
    // The anchors span the parent's full width at half its height, and sizeDelta adds to that
    // span: 360 + 0 wide and 0 + 16 high.
    track->transform.anchorMin = {0.0f, 0.5f};
    track->transform.anchorMax = {1.0f, 0.5f};
    track->transform.sizeDelta = {0, 16};
    // Only the slider itself takes the pointer; its pictures must let presses through to it.
    track->AddComponent<engine::Image>(engine::Resources::LoadSprite("demo/track"))->raycastTarget = false;

    GameObject* fillArea = root->AddChild("FillArea");
    // Takes over the track's anchors and size, so that the fill's anchors, which are fractions of
    // this area, cover exactly the track. A change to the track must therefore come before this
    // line.
    fillArea->transform = track->transform;
    GameObject* fill = fillArea->AddChild("Fill");
    fill->transform.anchorMin = {0.0f, 0.0f};
    // Half the width, in keeping with the starting value of 50 out of 100 set below.
    fill->transform.anchorMax = {0.5f, 1.0f};
    fill->transform.sizeDelta = {0, 0};
    fill->AddComponent<engine::Image>(engine::Resources::LoadSprite("demo/track_fill"))->raycastTarget =
        false;

    GameObject* handleArea = root->AddChild("HandleArea");
    handleArea->transform.Stretch();
    GameObject* handle = handleArea->AddChild("Handle");
    handle->transform.anchorMin = handle->transform.anchorMax = {0.5f, 0.5f};
    handle->transform.sizeDelta = {48, 48};
    handle->AddComponent<engine::Image>(engine::Resources::LoadSprite("demo/knob"))->raycastTarget = false;

    // The slider gets its moving parts by reference; the names of the child objects play no role
    // in this code.
    slider->fillRect = fill;
    slider->handleRect = handle;
    slider->targetGraphic = handle->GetComponent<engine::Image>();
    // The maximum comes before the value, so that 50 is set within a range that holds it.
    slider->SetMaxValue(100);
    slider->SetWholeNumbers(true);
    slider->SetValue(50);
    return slider;
}

// The "off" picture is the toggle's own object and the "on" picture a child stretched over it, so
// showing the child hides the "off" state. The caption covers x -150 to 10 and the switch 58 to
// 162, side by side on the line at y 440.
engine::Toggle* BuildToggle(GameObject& panel, DemoController& controller) {
    AddLabel(panel, "MusicCaption", "Music", 26, true, Pale, {-70, 440}, {160, 56})->alignment =
        platform::TextAlign::Left;
    engine::Image* back = AddImage(panel, "MusicToggle", "demo/toggle_off", {110, 440}, {104, 56});
    auto* toggle = back->gameObject()->AddComponent<engine::Toggle>();
    GameObject* on = back->gameObject()->AddChild("Checkmark");
    on->transform.Stretch();
    // The "on" picture covers the whole switch and would otherwise take the presses meant for the
    // toggle beneath.
    on->AddComponent<engine::Image>(engine::Resources::LoadSprite("demo/toggle_on"))->raycastTarget = false;
    toggle->graphic = on;
    toggle->SetIsOn(true);
    controller.musicLabel = AddLabel(panel, "MusicState", "", 22, false, Muted, {0, 505}, {300, 34});
    return toggle;
}

} // namespace

void BuildDemoScene() {
    GameObject* root = GameObject::Create("Demo");
    root->transform.Stretch();
    auto* controller = root->AddComponent<DemoController>();

    AddImage(*root, "Logo", "demo/logo", {0, 130}, {140, 140})->raycastTarget = false;
    AddLabel(*root, "Title", "Korvadel", 56, true, Pale, {0, 250}, {500, 70});
    AddLabel(*root, "Subtitle", "engine and platform demo", 22, false, Muted, {0, 298}, {500, 30});

    // At y 628 and 580 high, the panel covers 338 to 918, between the subtitle and the footer. Its
    // children count from its own top edge, so the greeting at 64 sits at 402 on the root.
    engine::Image* panelImage = AddImage(*root, "Panel", "demo/panel", {0, 628}, {460, 580});
    GameObject& panel = *panelImage->gameObject();
    controller->greeting =
        AddLabel(panel, "Greeting", "Welcome, trader!", 32, true, Gold, {0, 64}, {420, 48});
    controller->clickButton = BuildButton(panel, *controller);
    controller->volumeSlider = BuildSlider(panel, *controller);
    controller->musicToggle = BuildToggle(panel, *controller);

    // The text is joined by the compiler, so KORVADEL_VERSION must be a string literal.
    AddLabel(*root, "Footer", "Korvadel " KORVADEL_VERSION, 18, false, Muted, {0, 940}, {500, 24});
}

} // namespace app
