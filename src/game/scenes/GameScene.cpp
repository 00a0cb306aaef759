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

// A player figure: a card with the name and, below it, the money, gas and chosen destination. The info
// line wraps: "$1000  gas 10  -> GAS_STATION" is wider than an opponent's card.
template <class Figure>
Figure* BuildFigure(engine::GameObject* canvas, const char* name, engine::Vec2 position, engine::Vec2 size) {
    engine::GameObject* object = Ui::Panel(canvas, name, position, size)->gameObject();
    auto* figure = object->AddComponent<Figure>();
    const float inner = size.x - 20.0f;
    figure->nameLabel = Ui::Text(object, "Name", "", {size.x / 2, 26}, {inner, 36}, 24, true);
    figure->nameLabel->shrinkToFit = true;
    figure->infoLabel =
        Ui::Text(object, "Info", "", {size.x / 2, (size.y + 44) / 2}, {inner, size.y - 52}, 20);
    figure->infoLabel->wrap = true;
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

    // The opponents side by side at the top, the local player on the street at the bottom. The popups
    // come later under the same canvas, so they are drawn over all three.
    // The controller replaces `enemies` with the figures it finds walking the scene from the last to the
    // first; the second opponent is built first so that walk gives the same list, {Opponent1,
    // Opponent2}, and a player gets the same card whether the match loads before or after that.
    auto* opponent2 = BuildFigure<EnemyPlayerController>(canvas, "Opponent2", {403, 130}, {254, 120});
    auto* opponent1 = BuildFigure<EnemyPlayerController>(canvas, "Opponent1", {137, 130}, {254, 120});
    controller->enemies = {opponent1, opponent2};
    controller->localPlayer =
        BuildFigure<LocalPlayerController>(canvas, "LocalPlayer", {270, 880}, {440, 110});

    BuildWaitPlayersScreen(canvas, assets);

    engine::GameObject* blockGroup = Ui::Fill(canvas, "BlockGroup");
    blockGroup->SetActive(false);
    controller->blockGroup = blockGroup;
}

} // namespace Korvadel
