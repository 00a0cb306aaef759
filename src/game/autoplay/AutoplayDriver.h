// AutoplayDriver: plays as a person would, through the widgets on screen only: it types the nickname
// when the nickname popup asks for one, closes the tutorial and error popups, presses join, presses a
// place on the map in every decision phase, and touches the screen to move on from the end-of-match
// popup. It never calls game code directly: every action
// is a pointer or text event injected at a widget's on-screen centre (engine::Input::Inject).
#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

#include <string>
#include <vector>

namespace engine {
class Button;
class GameObject;
} // namespace engine

namespace Korvadel {

class LocationButton;

// Destinations: in a decision phase, once the turn change is over and while the local player has
// chosen nothing, it presses one of the places whose button would accept the press: on an auction
// turn the auction while it has money; the gas station when the gas left is below what the dearest
// trip costs; else a random pick (from the engine's generator, seeded by --seed) weighted towards the
// dumpster while the bag has room and towards the buyers once it holds two items. A press the server
// did not take (the action stays blank) is repeated after `retrySeconds`.
//
// Lives on an object kept across scene loads. Acts at most once every `actionInterval` seconds of frame
// time, so that each press has landed and the screen has answered before the next one.
class AutoplayDriver : public engine::Component {
public:
    std::string nickname = "Player";
    float actionInterval = 0.25f; // seconds between two actions
    float retrySeconds = 1.0f;    // before pressing a place again in the same decision phase

    // Widget object names it looks for (the scene builders use the same names).
    static constexpr const char* NicknameInputName = "NicknameInput";
    static constexpr const char* ConfirmNicknameName = "ConfirmNicknameButton";
    static constexpr const char* ErrorOkName = "ErrorOkButton";
    static constexpr const char* TutorialOkName = "TutorialOkButton";
    static constexpr const char* JoinName = "JoinButton";
    static constexpr const char* EndGamePopupName = "EndGamePopup";

protected:
    void Awake() override;
    void Update(float dt) override;

private:
    // One step: the first thing on screen that wants an answer gets one. False when nothing did.
    bool Act();
    bool Press(const char* buttonName);
    bool TypeNickname();
    bool ChooseDestination();
    LocationButton* PickDestination(const std::vector<LocationButton*>& choices) const;
    void ClickAt(const engine::GameObject& object);

    float _sinceAction = 0.0f;
    engine::Ref<engine::Button> _pressedJoin; // the join button of this lobby, pressed once
    int _pressedTurn = 0;                     // the turn of the last place pressed
    double _pressedAt = 0.0;                  // frame time of that press
};

} // namespace Korvadel
