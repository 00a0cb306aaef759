// GameScene: building the match scene.
#include "game/scenes/GameScene.h"

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Resources.h"
#include "game/match/GameController.h"
#include "game/match/LobbyLoader.h"
#include "game/players/LocalPlayerController.h"
#include "game/protocol/GameEventListener.h"
#include "game/scenes/GameAssets.h"
#include "game/scenes/Ui.h"

namespace Korvadel {

using Scripts::NotificationSystem::GameEventListener;

namespace {

// A player figure: avatar frame, name and a line of money, gas and chosen destination.
template <class Figure>
Figure* BuildFigure(engine::GameObject* canvas, const char* name, engine::Vec2 position) {
    engine::GameObject* object = Ui::Panel(canvas, name, position, {240, 110})->gameObject();
    auto* figure = object->AddComponent<Figure>();
    figure->nameLabel = Ui::Text(object, "Name", "", {120, 30}, {230, 40}, 26, true);
    figure->infoLabel = Ui::Text(object, "Info", "", {120, 78}, {230, 40}, 22);
    return figure;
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

    auto* opponent1 = BuildFigure<EnemyPlayerController>(canvas, "Opponent1", {140, 200});
    auto* opponent2 = BuildFigure<EnemyPlayerController>(canvas, "Opponent2", {400, 200});
    controller->enemies = {opponent1, opponent2};
    controller->localPlayer = BuildFigure<LocalPlayerController>(canvas, "LocalPlayer", {270, 820});

    engine::GameObject* blockGroup = Ui::Fill(canvas, "BlockGroup");
    blockGroup->SetActive(false);
    controller->blockGroup = blockGroup;
}

} // namespace Korvadel
