// The game scene's city map as the other parts of the game find it: one destination button per place
// with the table's costs and both badges, each refusal message resting where its animation returns it,
// the named spots and anchors; and the turn display bound to the room.
#include "GameTestEngine.h"
#include "ScriptedRoom.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Label.h"
#include "engine/SceneManager.h"
#include "game/destinations/LocationButton.h"
#include "game/protocol/SceneController.h"
#include "game/scenes/GameAssets.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/MapPlaces.h"

#include <string>

using namespace Korvadel;

namespace {

class CityMapTest : public Testing::GameTestEngine {
protected:
    CityMapTest() {
        assets.roomReference.room = &room;
        assets.roomReference.ServerGameConfig.gameParameters.decisionTimeout = 15000;
        room.AddPlayer({.id = "p1", .clientId = room.ClientId(), .gas = 2, .lastPlace = "SPECIALIST"});
        room.Patch([&] {
            room.Set("matchState.turnNumber", 3);
            room.Set("matchState.turnState", "DECISION");
        });
        // A scene controller keeps the game scene in place (without one it hands over to the lobby).
        engine::GameObject* persistent = engine::GameObject::Create("Persistent");
        engine::DontDestroyOnLoad(persistent);
        persistent->AddComponent<Scripts::Networking::SceneController>()->RoomRef = &assets.roomReference;
        engine::SceneManager::Register("GameScene", [this] { BuildGameScene(assets); });
        engine::SceneManager::LoadScene("GameScene");
        engine->RunFrames(2);
        canvas = engine::FindObjectOfType<LocationButton>()->gameObject()->parent()->parent();
    }

    engine::GameObject* Find(const std::string& path) const { return canvas->Find(path); }

    Testing::ScriptedRoom room;
    GameAssets assets;
    engine::GameObject* canvas = nullptr;
};

} // namespace

TEST_F(CityMapTest, EveryPlaceIsADestinationButtonSetFromTheTable) {
    ASSERT_EQ(canvas->name(), "GameSceneCanvas");
    for (const MapPlace& place : MapPlaces) {
        const std::string location(place.location);
        SCOPED_TRACE(location);
        engine::GameObject* object = Find("Map/" + std::string(place.objectName));
        ASSERT_NE(object, nullptr);
        auto* button = object->GetComponent<LocationButton>();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->location, location);
        EXPECT_EQ(button->goCost, place.goCost);
        EXPECT_EQ(button->stayCost, place.stayCost);
        EXPECT_EQ(button->actionButton, object->GetComponent<engine::Button>());
        // Two units of gas: the specialist (stay 2) is in reach, and so is every other place but none dearer.
        EXPECT_EQ(button->actionButton->interactable, button->GetCurrentCost() <= 2);
        const bool free = button->GetCurrentCost() == 0;
        EXPECT_EQ(button->freeCost->activeSelf(), free);
        EXPECT_EQ(button->gasCost->activeSelf(), !free);
        if (!free) {
            EXPECT_EQ(button->gasCostText->text, std::to_string(button->GetCurrentCost()));
        }
        engine::Label* message = button->notEnoighGasFeedback;
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->gameObject(), Find("MapMessages/Refusal_" + location + "/Message"));
        EXPECT_FALSE(message->gameObject()->activeSelf());
        EXPECT_FLOAT_EQ(message->gameObject()->localPosition().x, 0.0f);
        EXPECT_FLOAT_EQ(message->gameObject()->localPosition().y, 0.0f);
        EXPECT_LT(button->notEnoughtGasFeedbackTranslation, 0.0f); // floats up on screen
        EXPECT_NE(Find("MapFigures/Spot_" + location), nullptr);
    }
    EXPECT_EQ(Find("Map/Place_SPECIALIST")->GetComponent<LocationButton>()->gasCostText->text,
              "2"); // staying
    EXPECT_NE(Find("MapFigures/Spot_Crossroads"), nullptr);
    EXPECT_NE(Find("MapIndicators/BuyerIndicatorAnchor"), nullptr);
    EXPECT_NE(Find("MapIndicators/SpecialistIndicatorAnchor"), nullptr);
}

TEST_F(CityMapTest, TheTurnDisplayShowsTheTurnAndRunsTheTimer) {
    EXPECT_EQ(Find("TurnPanel/TurnNumber")->GetComponent<engine::Label>()->text, "3");
    EXPECT_EQ(Find("TurnPanel/TurnCaption")->GetComponent<engine::Label>()->text, "TURN");
    EXPECT_NE(Find("DecisionTimer/Fill"), nullptr);
    EXPECT_TRUE(log.Errors().empty());
}
