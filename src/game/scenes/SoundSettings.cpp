// SoundSettings: the sound player object and the settings popup with its toggles.
#include "game/scenes/SoundSettings.h"

#include "engine/AudioSource.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Popup.h"
#include "engine/Resources.h"
#include "engine/Toggle.h"
#include "game/match/HintBook.h"
#include "game/profile/PopupSettings.h"
#include "game/profile/SoundPlayer.h"
#include "game/scenes/GameAssets.h"
#include "game/scenes/Ui.h"
#include "game/scenes/WidgetNames.h"

#include <string>

namespace Korvadel {

namespace {

constexpr float RowHeight = 96.0f; // logical units
// The icons are drawn in dark outlines: they sit on light tiles to read on the dark cards.
constexpr engine::Color TileColour{255, 244, 220, 255};

// One row of the popup: the channel's icon, "Mute ..." and the toggle (on: muted). The toggle's graphic,
// shown while the channel is muted, is the "on" switch and the crossed-out icon on a tile that hides
// the plain one.
engine::Toggle* ToggleRow(engine::GameObject* panel, const std::string& toggleName,
                          const std::string& caption, const std::string& icon, const std::string& mutedIcon,
                          float y) {
    engine::GameObject* row =
        Ui::Panel(panel, toggleName + "Row", {230, y}, {420, RowHeight}, Ui::CardColour)->gameObject();
    row->GetComponent<engine::Image>()->raycastTarget = false;
    Ui::Panel(row, "Tile", {52, RowHeight / 2}, {68, 68}, TileColour)->raycastTarget = false;
    Ui::Picture(row, "Icon", icon, {52, RowHeight / 2}, {56, 56});
    engine::Label* label = Ui::Text(row, "Caption", caption, {196, RowHeight / 2}, {180, 44}, 24, true);
    label->alignment = platform::TextAlign::Left;
    label->shrinkToFit = true;

    engine::Image* back = Ui::Picture(row, toggleName, "UI/toggle_off", {348, RowHeight / 2}, {104, 56});
    back->raycastTarget = true;
    auto* toggle = back->gameObject()->AddComponent<engine::Toggle>();

    engine::GameObject* muted = Ui::Fill(row, "Muted");
    Ui::Panel(muted, "Cover", {52, RowHeight / 2}, {68, 68}, TileColour)->raycastTarget = false;
    Ui::Picture(muted, "Icon", mutedIcon, {52, RowHeight / 2}, {56, 56});
    Ui::Picture(muted, "Switch", "UI/toggle_on", {348, RowHeight / 2}, {104, 56});
    muted->SetActive(false);
    toggle->graphic = muted;
    return toggle;
}

engine::GameObject* BuildSettingsPopup(engine::GameObject* canvas, GameAssets& assets) {
    engine::GameObject* root = Ui::PopupRoot(canvas, WidgetNames::SettingsPopup);
    // The panel's top stays where the two-toggle popup had it: the toggles keep their places.
    engine::GameObject* panel = Ui::CardPanel(root, "Panel", {270, 536}, {460, 652}, "SETTINGS");
    engine::Image* close =
        Ui::Picture(panel, WidgetNames::SettingsCloseButton, "UI/button_round_close", {420, 36}, {56, 56});
    close->raycastTarget = true;
    auto* closeButton = close->gameObject()->AddComponent<engine::Button>();
    auto* fade = root->GetComponent<engine::Popup>();
    closeButton->onClick.AddListener([fade] { fade->Close(); });

    auto* popup = panel->AddComponent<PopupSettings>();
    popup->soundReference = &assets.soundReference;
    popup->soundToggle =
        ToggleRow(panel, WidgetNames::SoundToggle, "Mute sounds", "Icons/sound_on", "Icons/sound_off", 164);
    popup->musicToggle =
        ToggleRow(panel, WidgetNames::MusicToggle, "Mute music", "Icons/music_on", "Icons/music_off", 274);
    popup->analyticsToggle = ToggleRow(panel, WidgetNames::AnalyticsToggle, "Stop analytics",
                                       "Icons/analytics_on", "Icons/analytics_off", 384);
    popup->soundToggle->onValueChanged.AddListener([popup](bool state) { popup->OnSoundToggle(state); });
    popup->musicToggle->onValueChanged.AddListener([popup](bool state) { popup->OnMusicToggle(state); });
    popup->analyticsToggle->onValueChanged.AddListener(
        [popup](bool state) { popup->OnAnalyticsToggle(state); });

    // The first match's hints, once more from the next screen that has one.
    engine::Button* hints = Ui::MakeButton(
        panel, WidgetNames::ShowHintsButton, "SHOW HINTS AGAIN", {230, 494}, {320, 60},
        [] { HintBook::ShowAgain(); }, 22, "blue");
    hints->onClick.AddListener([fade] { fade->Close(); });
    engine::Button* ok =
        Ui::MakeButton(panel, "SettingsOkButton", "OK", {230, 580}, {200, 64}, [fade] { fade->Close(); });
    Ui::PopupKeys(*root, ok, closeButton);
    root->SetActive(false);
    return root;
}

} // namespace

SoundPlayer* BuildSoundPlayer(GameAssets& assets) {
    // Built inactive so that every reference is set before the player wakes (and, when it is not the
    // first, removes itself before its sources wake).
    engine::GameObject* object = engine::GameObject::Create("SoundPlayer");
    object->SetActive(false);
    auto* player = object->AddComponent<SoundPlayer>();
    player->soundReference = &assets.soundReference;
    player->soundEffectsSource =
        engine::GameObject::Create("SoundEffects", object)->AddComponent<engine::AudioSource>();
    auto* music = engine::GameObject::Create("Music", object)->AddComponent<engine::AudioSource>();
    music->clip = assets.soundReference.audioClips.at(std::string(SoundReference::MusicKey));
    music->loop = true;
    music->playOnAwake = true;
    player->musicSource = music;
    object->SetActive(true);
    return player;
}

engine::GameObject* BuildSettings(engine::GameObject* canvas, engine::GameObject* buttonParent,
                                  engine::Vec2 buttonPosition, GameAssets& assets) {
    // The button first: built after the popup under the same parent, it would be drawn over it.
    engine::GameObject* button =
        Ui::Panel(buttonParent, WidgetNames::SettingsButton, buttonPosition, {60, 60}, TileColour)
            ->gameObject();
    auto* open = button->AddComponent<engine::Button>();
    Ui::Picture(button, "Icon", "Icons/settings", {30, 30}, {48, 48});
    engine::GameObject* popup = BuildSettingsPopup(canvas, assets);
    open->onClick.AddListener([popup] { popup->SetActive(true); });
    return popup;
}

} // namespace Korvadel
