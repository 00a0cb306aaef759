// GameSceneFixture: the real game scene on a scripted room, loaded and played up to a decision phase,
// for tests of the components the scene wires (the HUD, the destinations, the action popups).
#pragma once

#include "GameTestEngine.h"
#include "ScriptedRoom.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "game/analytics/AnalyticsController.h"
#include "game/match/GameController.h"
#include "game/protocol/SceneController.h"
#include "game/scenes/GameAssets.h"
#include "game/scenes/GameScene.h"

#include <string>
#include <string_view>

namespace Korvadel::Testing {

// Four categories, an item limit of 8 and auctions on turns 3 and 6.
inline constexpr const char* SceneTestConfig = R"({
  "configs": {"ITEM_LIMIT": 8, "ACTION_TIMEOUT": 20000, "FINAL_TURN": 8},
  "auctionTurns": [3, 6],
  "items": {
    "vase": {"id": "vase", "price": 40, "category": "antiques", "name": "Porcelain Vase", "archive": "item_vase"},
    "clock": {"id": "clock", "price": 32.5, "category": "antiques", "name": "Mantel Clock", "archive": "item_clock"},
    "robot": {"id": "robot", "price": 7.5, "category": "toys", "name": "Tin Robot", "archive": "item_robot"},
    "ring": {"id": "ring", "price": 12.5, "category": "jewelry", "name": "Silver Ring", "archive": "item_ring"},
    "radio": {"id": "radio", "price": 25, "category": "electronics", "name": "Transistor Radio", "archive": "item_radio"}
  },
  "buyers": {"b0": {"bonus": 0, "categories": ["toys"], "name": "Kid", "asset": "buyer_kid"},
             "b1": {"bonus": 0, "categories": ["antiques"], "name": "Curator", "asset": "buyer_curator"},
             "b2": {"bonus": 0, "categories": ["jewelry"], "name": "Duchess", "asset": "buyer_duchess"}},
  "categories": {"antiques": {"id": "antiques"}, "electronics": {"id": "electronics"},
                 "jewelry": {"id": "jewelry"}, "toys": {"id": "toys"}}
})";

// Colours as "r,g,b,a", for comparisons that print.
inline std::string Rgba(const platform::Color& c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a);
}

class GameSceneFixture : public GameTestEngine {
protected:
    GameSceneFixture() {
        assets.roomReference.room = &room;
        assets.roomReference.ServerGameConfig = Scripts::Networking::ServerGameConfig(SceneTestConfig);
        engine::SceneManager::Register("GameScene", [this] { BuildGameScene(assets); });
        engine::SceneManager::Register("LobbyScene", [] {});
        engine::GameObject::Create("SceneController")->AddComponent<Scripts::Networking::SceneController>();
        Networking::AnalyticsController::Get().roomReference = &assets.roomReference;
    }

    // The local player p1 (as given, its client id set) and a bot opponent, the buyers offered, the
    // scene loaded and the match loaded.
    void Load(ScriptedRoom::Player local) {
        local.id = "p1";
        local.clientId = room.ClientId();
        room.Patch([&] {
            room.AddPlayer(local);
            room.AddPlayer(
                {.id = "p2", .name = "Bo", .clientId = "client-2", .money = 100, .gas = 10, .isBot = true});
            for (int slot = 0; slot < 3; ++slot) {
                room.SetMapEntry("matchState.buyersState.buyers", std::to_string(slot),
                                 "b" + std::to_string(slot));
            }
        });
        engine::SceneManager::LoadScene("GameScene");
        engine->RunFrame();
        assets.enterLoadingState.Raise();
        RunSeconds(1.1);
    }

    // The decision phase of `turn`, with the turn change over (the turn end popup from turn 2 on).
    void Decide(int turn) {
        room.Patch([&] {
            room.SetPlayerField("p1", "action", "");
            room.Set("matchState.turnNumber", turn);
            room.Set("matchState.turnState", "DECISION");
        });
        RunSeconds(turn > 1 ? 3.8 : 0.3);
        room.ClearSent();
    }

    static engine::GameObject* Active(std::string_view name) {
        engine::GameObject* found = nullptr;
        engine::detail::ForEachActiveObject([&](engine::GameObject& object) {
            if (found == nullptr && object.name() == name) {
                found = &object;
            }
        });
        return found;
    }

    ScriptedRoom room;
    GameAssets assets;
};

} // namespace Korvadel::Testing
