// FriendsPopups: the lobby's friends popup and the private match's panel.
#include "game/scenes/FriendsPopups.h"

#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/InputField.h"
#include "engine/Label.h"
#include "game/match/FriendsMatchPanel.h"
#include "game/match/FriendsPopup.h"
#include "game/match/LobbyController.h"
#include "game/scenes/GameAssets.h"
#include "game/scenes/Ui.h"
#include "game/scenes/WidgetNames.h"

namespace Korvadel {

// Lays out two pieces of friends UI and wires them to their components, which do the actual work:
// buttons and the code field call back into FriendsPopup or FriendsMatchPanel, and the components
// get pointers to the widgets they update. Child positions are centres measured from the enclosing
// card's corner, so x 240 is the middle of a 480 wide card. Both builders finish by hiding what
// they built, so a caller has to activate it later.
FriendsPopup* BuildFriendsPopup(engine::GameObject* canvas, LobbyController* lobby) {
    engine::GameObject* root = Ui::PopupRoot(canvas, WidgetNames::FriendsPopup);
    root->AddComponent<engine::Animator>();
    auto* popup = root->AddComponent<FriendsPopup>();
    popup->lobby = lobby;
    engine::GameObject* panel = Ui::CardPanel(root, "Panel", {270, 480}, {480, 620}, "PLAY WITH FRIENDS");

    Ui::InkText(panel, "CreateText", "A private match: share its code with your friends", {240, 108},
                {430, 40}, 20)
        ->shrinkToFit = true;
    Ui::MakeButton(panel, WidgetNames::FriendsCreateButton, "Create a match", {240, 165}, {300, 64},
                   [popup] { popup->CreateMatch(); });

    Ui::InkText(panel, "JoinText", "Or join a friend's match with its code", {240, 245}, {430, 40}, 20)
        ->shrinkToFit = true;
    popup->codeInput = Ui::TextInput(panel, WidgetNames::FriendsCodeInput, {175, 310}, {270, 64});
    popup->codeInput->placeholder = "Code";
    popup->codeInput->characterLimit = 12; // six characters, with room for the spaces of a pasted code
    // Submitting the field takes the same path as the Join button, so a change to joining belongs
    // in JoinMatch.
    popup->codeInput->onSubmit.AddListener([popup](const std::string&) { popup->JoinMatch(); });
    Ui::MakeButton(
        panel, WidgetNames::FriendsPasteButton, "Paste", {385, 310}, {130, 64},
        [popup] { popup->PasteCode(); }, 24, "blue");
    engine::Button* join = Ui::MakeButton(panel, WidgetNames::FriendsJoinButton, "Join", {240, 390},
                                          {220, 64}, [popup] { popup->JoinMatch(); });

    // Starts empty and fills the gap between Join, which ends at y 422, and Close, which starts at
    // 547: centre 478 and height 90 give 433 to 523.
    popup->errorText = Ui::InkText(panel, WidgetNames::FriendsErrorText, "", {240, 478}, {430, 90}, 20, true);
    popup->errorText->wrap = true;
    popup->errorText->shrinkToFit = true;
    popup->errorText->color = Ui::LockColour; // red ink: what went wrong

    engine::Button* close = Ui::MakeButton(
        panel, WidgetNames::FriendsCloseButton, "Close", {240, 575}, {180, 56}, [popup] { popup->Close(); },
        24, "blue");
    Ui::PopupKeys(*root, join, close);
    root->SetActive(false);
    return popup;
}

FriendsMatchPanel* BuildFriendsMatchPanel(engine::GameObject& root, GameAssets& assets,
                                          engine::Label* seatsHint) {
    // The component sits on the root and only the card is its content, so hiding the card leaves
    // the component's own object active state alone.
    auto* panel = root.AddComponent<FriendsMatchPanel>();
    panel->roomReference = &assets.roomReference;
    // May be null, as the hint is optional.
    panel->seatsHint = seatsHint;
    engine::GameObject* card =
        Ui::CardPanel(&root, WidgetNames::FriendsMatchPanel, {270, 805}, {480, 260}, "MATCH CODE");
    panel->content = card;
    panel->codeText = Ui::InkText(card, WidgetNames::FriendsCodeText, "", {170, 128}, {290, 64}, 52, true);
    panel->codeText->shrinkToFit = true;
    Ui::MakeButton(
        card, WidgetNames::FriendsCopyButton, "Copy", {390, 128}, {130, 56}, [panel] { panel->CopyCode(); },
        24, "blue");
    panel->copiedText = Ui::InkText(card, "CopiedText", "", {390, 168}, {130, 22}, 16);
    panel->copiedText->color = Ui::InkColour;
    panel->startButton = Ui::MakeButton(
        card, WidgetNames::FriendsStartButton, "Start with bots", {240, 214}, {300, 56},
        [panel] { panel->StartMatch(); }, 26);
    // The caption is the label inside the button, so the button must exist before this lookup.
    panel->startCaption = panel->startButton->gameObject()->GetComponentInChildren<engine::Label>();
    // Overlaps the start button (y 185 to 225 against 186 to 242), so the two suit only one being
    // shown at a time.
    panel->waitingText = Ui::InkText(card, "WaitingText", "Waiting for the match's creator to start it",
                                     {240, 205}, {430, 40}, 20);
    panel->waitingText->shrinkToFit = true;
    card->SetActive(false);
    return panel;
}

} // namespace Korvadel
