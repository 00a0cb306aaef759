// GameSceneFixture: the real game scene on a scripted room, loaded and played up to a decision phase,
// and back to the lobby with the room emptied for the next case, for tests of the components the scene
// wires (the HUD, the destinations, the action popups, the lock round, the auction, the sale).
//
//     LoadMatch({{.id = "p1", .name = "Ana", .clientId = room.ClientId(), .money = 900},
//                {.id = "p2", .name = "Bo", .clientId = "client-2", .isBot = true}});
//     Decide(1);                      // turn 1's decision phase, nothing sent yet
//     ... what the case is about ...
//     EndMatch();                     // the lobby, and a room without players for the next case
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

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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
    // `backend` (not owned) as for GameTestEngine.
    explicit GameSceneFixture(platform::Backend* backend = nullptr) : GameTestEngine(backend) {
        assets.roomReference.room = &room;
        assets.roomReference.ServerGameConfig = Scripts::Networking::ServerGameConfig(SceneTestConfig);
        engine::SceneManager::Register("GameScene", [this] { BuildGameScene(assets); });
        engine::SceneManager::Register("LobbyScene", [] {});
        engine::GameObject::Create("SceneController")->AddComponent<Scripts::Networking::SceneController>();
        Networking::AnalyticsController::Get().roomReference = &assets.roomReference;
    }

    // The players and the buyers offered (slot k: buyers[k]) in one patch, with whatever `alsoSet` sets
    // in it after the players (items in an order of their own, say), then the scene loaded and the
    // match loaded (the Loading state, and the second it takes).
    void LoadMatch(const std::vector<ScriptedRoom::Player>& players,
                   const std::vector<std::string>& buyers = {"b0", "b1", "b2"},
                   const std::function<void()>& alsoSet = {}) {
        room.Patch([&] {
            for (const ScriptedRoom::Player& player : players) {
                room.AddPlayer(player);
            }
            if (alsoSet) {
                alsoSet();
            }
            for (std::size_t slot = 0; slot < buyers.size(); ++slot) {
                room.SetMapEntry("matchState.buyersState.buyers", std::to_string(slot), buyers[slot]);
            }
        });
        engine::SceneManager::LoadScene("GameScene");
        engine->RunFrame();
        assets.enterLoadingState.Raise();
        RunSeconds(1.1);
    }

    // The local player p1 (as given, its client id set) and a bot opponent, the buyers offered, the
    // scene loaded and the match loaded.
    void Load(ScriptedRoom::Player local) {
        local.id = "p1";
        local.clientId = room.ClientId();
        LoadMatch(
            {local,
             {.id = "p2", .name = "Bo", .clientId = "client-2", .money = 100, .gas = 10, .isBot = true}});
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

    // Back in the lobby, and the room as it was before LoadMatch: every player and every lock state
    // gone and no phase, so that the next case's match starts as the first one did.
    void EndMatch() {
        engine::SceneManager::LoadScene("LobbyScene");
        engine->RunFrames(2);
        room.Patch([&] {
            for (const std::string& key : room.State().matchState.lockStates.Keys()) {
                room.Remove("matchState.lockStates." + key);
            }
            for (const std::string& id : room.State().players.Keys()) {
                room.RemovePlayer(id);
            }
            room.Set("matchState.turnState", "");
        });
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
