// GameScene: the match: the game controller, the player figures and the popup templates. Later parts of
// the game add their objects in BuildGameScene and their templates beside the ones here.
#pragma once

#include "engine/Template.h"

namespace engine {
class GameObject;
}

namespace Korvadel {

struct GameAssets;

// Scene builder of "GameScene". Objects:
//   GameSceneCanvas  GameController, the scene's Animator ("Exit"), LobbyLoader, the Loading and
//                    Playing state listeners
//     LocalPlayer, Opponent1, Opponent2   player figures (labels for now)
//     WaitPlayersScreen                   the waiting overlay (BuildWaitPlayersScreen)
//     BlockGroup                          inactive until the match is loaded
void BuildGameScene(GameAssets& assets);

// The popup templates the game controller instantiates under the canvas.
engine::Template MatchmakingPopupTemplate(GameAssets& assets); // root "MatchmakingPopup"
engine::Template TurnEndPopupTemplate(GameAssets& assets);     // root "TurnEndPopup"
engine::Template EndGamePopupTemplate(GameAssets& assets);     // root "EndGamePopup"
// The waiting overlay over the map ("WaitPlayersScreen", a Canvas with WaitPlayersScreen, and its
// overlay "WaitForPlayers"), built under `canvas` where it is called: above what is built before it.
void BuildWaitPlayersScreen(engine::GameObject* canvas, GameAssets& assets);

} // namespace Korvadel
