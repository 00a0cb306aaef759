// GameScene: building the match scene.
#include "game/scenes/GameScene.h"

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Resources.h"
#include "game/destinations/BuyerGroupMapIndicator.h"
#include "game/destinations/BuyerMapIndicator.h"
#include "game/destinations/BuyerMapIndicatorCategoryBadge.h"
#include "game/match/GameController.h"
#include "game/match/LobbyLoader.h"
#include "game/players/LocalPlayerController.h"
#include "game/protocol/GameEventListener.h"
#include "game/scenes/FigureCard.h"
#include "game/scenes/GameAssets.h"
#include "game/scenes/Ui.h"

#include <fmt/format.h>

namespace Korvadel {

using Scripts::NotificationSystem::GameEventListener;

namespace {

// The buyers offered this turn, under the buyers' shop: a portrait per buyer and a badge per wanted
// category. The server offers three buyers who want three items each.
constexpr int BuyerSlots = 3;
constexpr int BadgesPerBuyer = 3;

void BuildBuyerIndicators(engine::GameObject* canvas, GameAssets& assets, GameController* controller) {
    engine::GameObject* group = Ui::Box(canvas, "BuyerGroupMapIndicator", {404, 694}, {216, 76});
    auto* groupIndicator = group->AddComponent<BuyerGroupMapIndicator>();
    groupIndicator->RoomReference = &assets.roomReference;
    for (int i = 0; i < BuyerSlots; ++i) {
        engine::Image* frame = Ui::Panel(group, fmt::format("Buyer{0}", i),
                                         {36.0f + 72.0f * static_cast<float>(i), 38}, {68, 76});
        frame->raycastTarget = false;
        engine::GameObject* slot = frame->gameObject();
        auto* indicator = slot->AddComponent<BuyerMapIndicator>();
        indicator->roomReference = &assets.roomReference;
        indicator->buyerCharactersConfig = &assets.buyerCharactersConfig;
        indicator->portrait = Ui::Box(slot, "Portrait", {34, 27}, {48, 48})->AddComponent<engine::Image>();
        indicator->portrait->raycastTarget = false;
        for (int k = 0; k < BadgesPerBuyer; ++k) {
            engine::Image* icon = Ui::Box(slot, fmt::format("Badge{0}", k),
                                          {14.0f + 20.0f * static_cast<float>(k), 63}, {19, 19})
                                      ->AddComponent<engine::Image>();
            icon->raycastTarget = false;
            auto* badge = icon->gameObject()->AddComponent<BuyerMapIndicatorCategoryBadge>();
            badge->artworkReference = &assets.artworkReference;
            badge->categoryIndicator = icon;
            indicator->categoryBadges.push_back(badge);
        }
        groupIndicator->BuyerMapIndicators.push_back(indicator);
    }
    controller->buyerGroupMapIndicator = groupIndicator;
}

// The opponents side by side at the top, the local player on the street at the bottom. The popups come
// later under the same canvas, so they are drawn over all three.
// The controller replaces `enemies` with the figures it finds walking the scene from the last to the
// first; the second opponent is built first so that walk gives the same list, {Opponent1, Opponent2},
// and a player gets the same card whether the match loads before or after that.
void BuildFigures(engine::GameObject* canvas, GameAssets& assets, GameController* controller) {
    auto* opponent2 = BuildFigureCard<EnemyPlayerController>(canvas, "Opponent2", {403, 124}, assets);
    auto* opponent1 = BuildFigureCard<EnemyPlayerController>(canvas, "Opponent1", {137, 124}, assets);
    controller->enemies = {opponent1, opponent2};
    controller->localPlayer = BuildFigureCard<LocalPlayerController>(canvas, "LocalPlayer", {270, 922},
                                                                     assets, FigureCardLayout::Bar);
}

} // namespace

void BuildGameScene(GameAssets& assets) {
    engine::GameObject* canvas = engine::GameObject::Create("GameSceneCanvas");
    canvas->transform.Stretch();
    auto* background = canvas->AddComponent<engine::Image>(engine::Resources::LoadSprite("Backgrounds/game"));
    background->raycastTarget = false;
    auto* animator = canvas->AddComponent<engine::Animator>();
    canvas->AddComponent<LobbyLoader>();

    auto* controller = canvas->AddComponent<GameController>();
    controller->roomRef = &assets.roomReference;
    controller->gameSceneCanvas = canvas;
    controller->gameSceneAnimator = animator;
    controller->matchmakingPopupTemplate = MatchmakingPopupTemplate(assets);
    controller->turnEndPopupTemplate = TurnEndPopupTemplate(assets);
    controller->endGamePopupTemplate = EndGamePopupTemplate(assets);

    canvas->AddComponent<GameEventListener>(&assets.enterLoadingState)->Response.AddListener([controller] {
        controller->onGameStateLoading();
    });
    canvas->AddComponent<GameEventListener>(&assets.enterPlayingState)->Response.AddListener([controller] {
        controller->onGameStatePlaying();
    });

    BuildBuyerIndicators(canvas, assets, controller);
    BuildFigures(canvas, assets, controller);

    engine::GameObject* blockGroup = Ui::Fill(canvas, "BlockGroup");
    blockGroup->SetActive(false);
    controller->blockGroup = blockGroup;
}

} // namespace Korvadel
