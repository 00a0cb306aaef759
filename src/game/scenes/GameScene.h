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
//   GameSceneCanvas  GameController, the scene's Animator ("Exit"), LobbyLoader, PhaseClock, the
//                    Loading and Playing state listeners
//     Map/Place_<LOCATION>                the five places (MapPlaces.h): LocationButton, badges
//     MapFigures/Spot_<LOCATION>, Spot_Crossroads   where figures stand
//     MapIndicators/BuyerIndicatorAnchor, SpecialistIndicatorAnchor (its badge: SpecialistTemplates.h)
//     MapMessages/Refusal_<LOCATION>/Message         each place's refusal message
//     TurnPanel/TurnNumber                TURN caption and TurnIndicator; ActionSelectionButton
//     DecisionTimer/Fill, Seconds         TurnDecisionTimer on a radial ring, its digits
//     DestinationHint                     the popup the turn panel opens while a choice is open
//     BuyerGroupMapIndicator              the offered buyers under the buyers' shop: Buyer0..2, each
//                                         a Portrait and Badge0..2
//     Opponent2, Opponent1, LocalPlayer   player figure cards (FigureCard.h); under LocalPlayer the
//                                         drawer, bid sliders and tab (InventoryDrawer.h)
//     WaitPlayersScreen                   the waiting overlay (BuildWaitPlayersScreen)
//     ActionPopups                        ActionPopupsController; the action popups are made under it
//     AuctionSliderGroup                  the HUD's bid controls, over the auction screen
//                                         (AuctionPopupTemplate.h)
//     DiscardInterface/DiscardView        the discard view (ActionPopupTemplates.h)
//     BlockGroup                          inactive until the match is loaded; LockPopupsController,
//                                         the lock offers are made under it (LockPopupTemplates.h)
//     HintLayer                           HintBook: the first match's hints, a frame and a bubble
//     StallWatch, StallPopup              the stalled match popup (StallPopupTemplate.h)
void BuildGameScene(GameAssets& assets);

// The popup templates the game controller instantiates under the canvas.
engine::Template MatchmakingPopupTemplate(GameAssets& assets); // root "MatchmakingPopup"
engine::Template TurnEndPopupTemplate(GameAssets& assets);     // root "TurnEndPopup"
engine::Template EndGamePopupTemplate(GameAssets& assets);     // root "EndGamePopup"
// The waiting overlay over the map ("WaitPlayersScreen", a Canvas with WaitPlayersScreen, and its
// overlay "WaitForPlayers"), built under `canvas` where it is called: above what is built before it.
void BuildWaitPlayersScreen(engine::GameObject* canvas, GameAssets& assets);

} // namespace Korvadel
