// Destination buttons against a scripted room: the trip's cost (stay by name in any case), the badges,
// which presses reach the game controller, the refusal message's one run, the refresh only when a
// decision phase begins; and the action selection popup.
#include "game/destinations/LocationButton.h"

#include "GameTestEngine.h"
#include "ScriptedRoom.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Label.h"
#include "game/destinations/ActionSelectionButton.h"
#include "game/match/GameController.h"
#include "game/protocol/RoomReference.h"

#include <string>
#include <vector>

using namespace Korvadel;

namespace {

// Each test gets a fresh room with a local player and a controller, then builds a button that
// reads that state as it starts. Room state set before MakeButton therefore shapes the button's
// first look, while state changed afterwards reaches it only through a new decision phase or a
// direct UpdateButtonState call. Presses come either as injected clicks, which need a frame to
// arrive, or as direct OnPress calls. Results are read from the room's record of sent commands,
// the button's widgets and the refusal label.
class LocationButtonTest : public Testing::GameTestEngine {
protected:
    // p1 carries the room's own client id, which makes it the local player whose gas and last
    // place decide the cost; p2 is only there as an opponent. The defaults allow a trip: DECISION
    // phase, 10 gas, and a last place that none of the tests uses as a button's location.
    LocationButtonTest() {
        roomReference.room = &room;
        room.AddPlayer({.id = "p1", .clientId = room.ClientId(), .gas = 10, .lastPlace = "GAS_STATION"});
        room.AddPlayer({.id = "p2", .clientId = "other", .gas = 10, .isBot = true});
        room.Set("matchState.turnState", "DECISION");
        engine::GameObject* root = engine::GameObject::Create("Controller");
        controller = root->AddComponent<GameController>();
        controller->roomRef = &roomReference;
    }

    // A button for `location` at the top-left of the screen, with both badges and the refusal message
    // (resting at its anchor's centre), started by one frame.
    LocationButton* MakeButton(const std::string& location, int go, int stay, bool badges = true) {
        engine::GameObject* object = engine::GameObject::Create("Place_" + location);
        object->transform.Place({0, 0}, {100, 100}, {200, 176});
        auto* button = object->AddComponent<engine::Button>();
        auto* place = object->AddComponent<LocationButton>();
        place->actionButton = button;
        place->roomReference = &roomReference;
        place->gameController = controller;
        place->location = location;
        place->goCost = go;
        place->stayCost = stay;
        // The message travels toward negative y, so a test can tell that it is moving from a y
        // that keeps falling below 0.
        place->notEnoughtGasFeedbackTranslation = -40.0f;
        if (badges) {
            place->gasCost = object->AddChild("GasCostBadge");
            // The text starts as "old" so that a test can tell a number the button wrote from one
            // it left alone.
            place->gasCostText = place->gasCost->AddChild("Cost")->AddComponent<engine::Label>("old");
            place->freeCost = object->AddChild("FreeBadge");
        }
        // The anchor is a root object of its own, not a child of the button, so destroying the
        // button leaves the message behind; a test that wants both gone must destroy the anchor
        // too.
        engine::GameObject* anchor = engine::GameObject::Create("Refusal");
        anchor->transform.Place({0, 0}, {100, 40}, {200, 34});
        engine::GameObject* message = anchor->AddChild("Message");
        message->transform.Place({0, 0}, {100, 17}, {200, 34});
        place->notEnoighGasFeedback = message->AddComponent<engine::Label>("NOT ENOUGH GAS");
        message->SetActive(false);
        // The frame starts the component, so every field has to be wired before it. Listeners
        // added after MakeButton returns miss this first refresh.
        engine->RunFrames(1);
        return place;
    }

    void SetLocal(std::string_view field, const Testing::ScriptValue& value) {
        room.SetPlayerField("p1", field, value);
    }
    engine::GameObject* Message(LocationButton* place) { return place->notEnoighGasFeedback->gameObject(); }

    Testing::ScriptedRoom room;
    Scripts::Networking::RoomReference roomReference;
    GameController* controller = nullptr;
};

} // namespace

TEST_F(LocationButtonTest, CostBadgesAndInteractableFollowLastPlaceAndGas) {
    struct Case {
        const char* lastPlace;
        int gas;
        int go;
        int stay;
        int cost;
        bool interactable;
        const char* badgeText; // nullptr: the free badge shows
    };
    const Case cases[] = {
        {"GAS_STATION", 10, 2, 1, 2, true, "2"}, // from elsewhere: go
        {"DUMPSTER", 10, 2, 1, 1, true, "1"},    // already here: stay
        {"dumpster", 10, 2, 1, 1, true, "1"},    // the place name in another case is the same place
        {"DumpSter", 10, 2, 1, 1, true, "1"},
        {"", 10, 3, 2, 3, true, "3"},               // the first turn: no place yet
        {"GAS_STATION", 12, 12, 1, 12, true, "12"}, // gas equal to the cost is enough
        {"GAS_STATION", 11, 12, 1, 12, false, "12"},
        {"DUMPSTER", 0, 2, 0, 0, true, nullptr}, // staying for free with an empty tank
        {"GAS_STATION", 0, 0, 0, 0, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.lastPlace << " gas " << c.gas << " go " << c.go << " stay " << c.stay);
        // Set before the button exists: the phase stays DECISION through the whole loop, so only
        // the start of a new button picks these values up.
        room.Patch([&] {
            SetLocal("lastPlace", c.lastPlace);
            SetLocal("gas", c.gas);
        });
        LocationButton* place = MakeButton("DUMPSTER", c.go, c.stay);
        EXPECT_EQ(place->GetCurrentCost(), c.cost);
        EXPECT_EQ(place->HasGasToLocation(), c.interactable);
        EXPECT_EQ(place->actionButton->interactable, c.interactable);
        // Exactly one badge shows, chosen by the cost alone. With 11 gas against a cost of 12 the
        // gas badge still shows "12", though the button is disabled.
        EXPECT_EQ(place->gasCost->activeSelf(), c.badgeText != nullptr);
        EXPECT_EQ(place->freeCost->activeSelf(), c.badgeText == nullptr);
        // A free trip leaves the number as it was.
        EXPECT_EQ(place->gasCostText->text, c.badgeText != nullptr ? c.badgeText : "old");
        engine::Destroy(place->gameObject());
    }
}

TEST_F(LocationButtonTest, AButtonWithoutBadgesStillUpdatesAndTellsItsCompanions) {
    // One unit of gas is short of the go cost of 3, so the button must come out disabled even
    // though it has no badges to update.
    SetLocal("gas", 1);
    LocationButton* place = MakeButton("SPECIALIST", 3, 2, /*badges=*/false);
    int raised = 0;
    place->afterUpdateButtonState.AddListener([&] { ++raised; });
    place->UpdateButtonState();
    EXPECT_FALSE(place->actionButton->interactable);
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(LocationButtonTest, AClickInTheDecisionPhaseSendsTheDestination) {
    // The tank holds just the go cost of 2, so this also checks the boundary: equal gas is
    // accepted on a real press.
    SetLocal("gas", 2);
    LocationButton* place = MakeButton("DUMPSTER", 2, 1);
    engine::Input::InjectClick({100, 100}); // on the place, as a player touches it
    engine->RunFrames(1);
    // The command's name is the location string itself.
    EXPECT_EQ(room.SentNames(), std::vector<std::string>{"DUMPSTER"});
    EXPECT_FALSE(Message(place)->activeSelf());
}

TEST_F(LocationButtonTest, RefusedPressesSendNothingAndFloatTheMessage) {
    struct Case {
        const char* name;
        const char* turnState;
        bool additionalCondition;
        int gas;
    };
    const Case cases[] = {
        {"lock phase", "LOCK", true, 10},
        {"action phase", "ACTION", true, 10},
        {"a companion refuses", "DECISION", false, 10},
        {"too little gas on a button still interactable", "DECISION", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the previous case, so that the new button starts enabled: 10 gas covers the cost
        // of 3.
        room.Patch([&] {
            room.Set("matchState.turnState", "DECISION");
            SetLocal("gas", 10);
        });
        LocationButton* place = MakeButton("SPECIALIST", 3, 2);
        room.Patch([&] {
            if (std::string_view(c.turnState) != "DECISION") {
                room.Set("matchState.turnState", c.turnState);
            }
            SetLocal("gas", c.gas); // after the last refresh: the button stays interactable
        });
        place->additionalCondition = c.additionalCondition;
        // Without this check the case could pass for the wrong reason, as a disabled button would
        // also send nothing.
        ASSERT_TRUE(place->actionButton->interactable);
        engine::Input::InjectClick({100, 100});
        engine->RunFrames(1);
        EXPECT_TRUE(room.Sent().empty());
        EXPECT_TRUE(place->animating);
        EXPECT_TRUE(Message(place)->activeSelf());
        // Slightly longer than the message's one-second run.
        RunSeconds(1.1);
        EXPECT_FALSE(place->animating);
        // Every case puts its button at the same spot, so the old one has to go before the next
        // click is injected there.
        engine::Destroy(place->gameObject());
        engine::Destroy(Message(place)->parent());
        engine->RunFrames(1);
    }
}

TEST_F(LocationButtonTest, ASecondRefusalWhileTheMessageFloatsNeitherRestartsNorExtendsIt) {
    room.Set("matchState.turnState", "ACTION");
    LocationButton* place = MakeButton("BUYER", 2, 1);
    engine::Label* label = place->notEnoighGasFeedback;
    place->OnPress();
    RunSeconds(0.5);
    const float risen = label->gameObject()->localPosition().y;
    EXPECT_LT(risen, -5.0f);
    EXPECT_LT(label->alpha, 1.0f);
    place->OnPress(); // ignored: the run goes on from where it is
    engine->RunFrames(1);
    EXPECT_LT(label->gameObject()->localPosition().y, risen);
    // Had the second press restarted the run, the message would be only about halfway here and
    // still animating.
    RunSeconds(0.5); // one second after the first press: the move is over
    EXPECT_FALSE(place->animating);
    EXPECT_FALSE(label->gameObject()->activeSelf());
    // Alpha and position are back at rest, ready for another run.
    EXPECT_FLOAT_EQ(label->alpha, 1.0f);
    EXPECT_FLOAT_EQ(label->gameObject()->localPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(label->gameObject()->localPosition().y, 0.0f);
    EXPECT_TRUE(room.Sent().empty());
}

TEST_F(LocationButtonTest, TheButtonRefreshesOnlyWhenADecisionPhaseBegins) {
    LocationButton* place = MakeButton("SPECIALIST", 3, 2);
    EXPECT_TRUE(place->actionButton->interactable);
    // Neither the lock phase nor the loss of gas refreshes the button, although 1 gas no longer
    // covers the shown cost of 3.
    room.Patch([&] {
        room.Set("matchState.turnState", "LOCK");
        SetLocal("gas", 1);
    });
    SetLocal("lastPlace", "SPECIALIST");
    EXPECT_TRUE(place->actionButton->interactable); // kept until the next decision phase
    EXPECT_EQ(place->gasCostText->text, "3");
    room.Set("matchState.turnNumber", 2); // another match-state change, not a phase
    EXPECT_TRUE(place->actionButton->interactable);
    // The refresh now takes in both earlier changes: the player is at SPECIALIST, so the stay cost
    // of 2 applies, and 1 gas does not cover it.
    room.Set("matchState.turnState", "DECISION");
    EXPECT_FALSE(place->actionButton->interactable);
    EXPECT_EQ(place->gasCostText->text, "2");
}

TEST_F(LocationButtonTest, WithoutARoomNothingIsSubscribedAndEveryPressIsRefused) {
    // The room must be missing before MakeButton, because the button looks for it as it starts.
    roomReference.room = nullptr;
    LocationButton* place = MakeButton("DUMPSTER", 2, 1);
    EXPECT_FALSE(place->actionButton->interactable);
    roomReference.room = &room;
    // Leaving and re-entering DECISION would refresh a subscribed button, and 10 gas against a
    // cost of 2 would enable it; staying disabled is the proof that nothing listens.
    room.Set("matchState.turnState", "LOCK");
    room.Set("matchState.turnState", "DECISION");
    EXPECT_FALSE(place->actionButton->interactable); // no subscription: no refresh
    // Called directly because a click would stop at the disabled button.
    place->OnPress();
    EXPECT_TRUE(room.Sent().empty());
    EXPECT_TRUE(place->animating);
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(LocationButtonTest, TheActionSelectionPopupOpensOnlyWhileAChoiceIsOpen) {
    struct Case {
        const char* turnState;
        const char* action;
        bool shown;
    };
    const Case cases[] = {
        {"DECISION", "", true},          {"DECISION", "  \t", true}, // blank counts as no choice
        {"DECISION", "DUMPSTER", false}, {"LOCK", "", false},        {"ACTION", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.turnState << " \"" << c.action << "\"");
        room.Patch([&] {
            room.Set("matchState.turnState", c.turnState);
            SetLocal("action", c.action);
        });
        engine::GameObject* popup = engine::GameObject::Create("Popup");
        // Hidden first, so a visible popup can only come from OpenPopup. No frame runs in between;
        // the call itself reads the phase and the player's action.
        popup->SetActive(false);
        auto* selection = engine::GameObject::Create("Selection")->AddComponent<ActionSelectionButton>();
        selection->popup = popup;
        selection->RoomReference = &roomReference;
        selection->OpenPopup();
        EXPECT_EQ(popup->activeSelf(), c.shown);
    }
}
