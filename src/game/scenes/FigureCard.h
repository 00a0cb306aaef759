// FigureCard: the builder of a player's figure card on the map (and of the local player's copy in the
// turn end popup): the body in its pose, crown, name, avatar, money, gas, lock-token and bot badges.
#pragma once

#include "engine/RectTransform.h"

#include <memory>
#include <string>

namespace engine {
class AnimatorController;
class GameObject;
} // namespace engine

namespace Korvadel {

class EnemyPlayerController;
struct GameAssets;

// The figure's size on a card, from the 72 x 112 pose pictures.
inline constexpr engine::Vec2 FigureBodySize{58.0f, 90.0f};

// The pose clips of every figure: each trigger of the figure's animator sets its pose on the card's
// FigurePose and moves or pops the body ("Body"), so every trigger has a visible clip. `feet` is the
// body's anchored position (its pivot is at the feet). With `hud` (the local player's bar) every pose
// also returns the bottom HUD to rest (ReturnHudToRest), so the pose a closing drawer fires closes it.
std::shared_ptr<engine::AnimatorController> FigurePoseController(engine::Vec2 feet, bool hud = false);
// The bottom HUD at rest: the drawer ("Drawer") hidden unless the local player's figure on `card` holds
// it open. (The bid controls hide themselves on every pose: see BuildAuctionSliderGroup.)
void ReturnHudToRest(engine::GameObject& card);
// The crown's clips: GainCrown shows "Crown" with a pop, LoseCrown shrinks it away.
std::shared_ptr<const engine::AnimatorController> CrownController();

enum class FigureCardLayout {
    Card, // 254 x 112: name, money and gas on three lines beside the body (the opponents at the top)
    Bar,  // 540 x 76: everything on one line, the body standing out above it (the local player's HUD)
};

// Builds the card under `parent` centred at `position` and attaches `figure` (an EnemyPlayerController
// or LocalPlayerController made by the caller's AddComponent through the returned object).
template <class Figure>
Figure* BuildFigureCard(engine::GameObject* parent, const std::string& name, engine::Vec2 position,
                        GameAssets& assets, FigureCardLayout layout = FigureCardLayout::Card);

} // namespace Korvadel
