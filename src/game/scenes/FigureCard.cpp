// FigureCard: the card's objects, references and clips.
#include "game/scenes/FigureCard.h"

#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "game/players/FigurePose.h"
#include "game/players/LocalPlayerController.h"
#include "game/scenes/GameAssets.h"
#include "game/scenes/Ui.h"

namespace Korvadel {

namespace {

constexpr engine::Vec2 CardSize{254.0f, 112.0f};
constexpr engine::Vec2 Feet{42.0f, 104.0f}; // where the body stands on the card

engine::AnimationClip PoseClip(FigurePose::Pose pose, engine::Vec2 feet, bool hop) {
    engine::AnimationClip clip;
    clip.Call([pose](engine::GameObject& card) {
        if (auto* figure = card.GetComponent<FigurePose>()) {
            figure->ShowPose(pose);
        }
    });
    if (hop) {
        // Setting off: a little jump, then the run cycle carries on by itself.
        clip.Move("Body", {feet.x, feet.y - 10.0f}, 0.12f).Move("Body", feet, 0.14f).SetEase(engine::Ease::InQuad);
    } else {
        clip.Move("Body", feet, 0.08f).Join().ScalePop("Body", 1.15f, 0.3f);
    }
    return clip;
}

// An image whose picture the figure sets when it is connected.
engine::Image* Slot(engine::GameObject* parent, const std::string& name, engine::Vec2 position, engine::Vec2 size) {
    auto* image = Ui::Box(parent, name, position, size)->AddComponent<engine::Image>();
    image->raycastTarget = false;
    image->alpha = 1.0f;
    return image;
}

} // namespace

std::shared_ptr<const engine::AnimatorController> FigurePoseController(engine::Vec2 feet) {
    using Pose = FigurePose::Pose;
    auto controller = std::make_shared<engine::AnimatorController>();
    controller->Trigger("Set_Default", PoseClip(Pose::Default, feet, false))
        .Trigger("Set_Running", PoseClip(Pose::Running, feet, true))
        .Trigger("Set_Dumpster", PoseClip(Pose::Dumpster, feet, false))
        .Trigger("Set_Gas_Station", PoseClip(Pose::GasStation, feet, false))
        .Trigger("Set_Expert", PoseClip(Pose::Expert, feet, false))
        .Trigger("Set_Pawn", PoseClip(Pose::Pawn, feet, false))
        .Trigger("Set_Auction", PoseClip(Pose::Auction, feet, false));
    return controller;
}

std::shared_ptr<const engine::AnimatorController> CrownController() {
    auto controller = std::make_shared<engine::AnimatorController>();
    controller
        ->Trigger("GainCrown", engine::AnimationClip()
                                   .Scale("Crown", {1.0f, 1.0f}, 0.0f)
                                   .Show("Crown")
                                   .ScalePop("Crown", 1.4f, 0.4f))
        .Trigger("LoseCrown",
                 engine::AnimationClip().Scale("Crown", {0.0f, 0.0f}, 0.25f).SetEase(engine::Ease::InQuad).Hide("Crown"));
    return controller;
}

template <class Figure>
Figure* BuildFigureCard(engine::GameObject* parent, const std::string& name, engine::Vec2 position,
                        GameAssets& assets) {
    static const std::shared_ptr<const engine::AnimatorController> poses = FigurePoseController(Feet);
    static const std::shared_ptr<const engine::AnimatorController> crown = CrownController();

    engine::Image* card = Ui::Panel(parent, name, position, CardSize);
    card->raycastTarget = false;
    engine::GameObject* object = card->gameObject();
    auto* figure = object->AddComponent<Figure>();
    figure->AvatarList = &assets.avatarList;

    // The body stands on a round shadow at the card's left; the crown floats over its head.
    Ui::Panel(object, "Spot", {Feet.x, Feet.y - 4.0f}, {64, 12}, {255, 255, 255, 40})->raycastTarget = false;
    engine::Image* body = Slot(object, "Body", Feet, FigureBodySize);
    body->gameObject()->transform.pivot = {0.5f, 1.0f};
    auto* pose = object->AddComponent<FigurePose>();
    pose->body = body;
    figure->figurePose = pose;
    auto* animator = object->AddComponent<engine::Animator>();
    animator->controller = poses;
    figure->animator = animator;

    engine::GameObject* crownHolder = Ui::Box(object, "CrownHolder", {Feet.x, 12}, {44, 33});
    engine::Image* crownImage = Ui::Picture(crownHolder, "Crown", "Icons/crown_badge", {22, 16.5f}, {44, 33});
    crownImage->gameObject()->SetActive(false);
    auto* crownAnimator = crownHolder->AddComponent<engine::Animator>();
    crownAnimator->controller = crown;
    figure->crownAnimator = crownAnimator;

    // Name line: the small avatar, then the name, made smaller to fit when it is long.
    figure->playerAvatar = Slot(object, "Avatar", {100, 24}, {30, 30});
    engine::Label* nameLabel = Ui::Text(object, "Name", "", {177, 24}, {146, 30}, 20, true);
    nameLabel->alignment = platform::TextAlign::Left;
    figure->enemyName = nameLabel;
    figure->nameFontSize = 20.0f;

    Ui::Picture(object, "MoneyIcon", "Icons/money", {100, 60}, {26, 26});
    engine::Label* moneyLabel = Ui::Text(object, "Money", "", {177, 60}, {146, 28}, 22, true);
    moneyLabel->alignment = platform::TextAlign::Left;
    moneyLabel->color = Ui::AccentColour;
    figure->money = moneyLabel;

    Ui::Picture(object, "GasIcon", "Icons/gas", {100, 92}, {24, 24});
    engine::Label* gasLabel = Ui::Text(object, "Gas", "", {140, 92}, {56, 26}, 20, true);
    gasLabel->alignment = platform::TextAlign::Left;
    figure->gas = gasLabel;

    engine::Image* lockBadge = Ui::Picture(object, "LockToken", "Icons/lock_badge", {190, 92}, {26, 26});
    lockBadge->gameObject()->SetActive(false);
    figure->lockToken = lockBadge->gameObject();
    engine::Image* botBadge = Ui::Picture(object, "BotBadge", "Icons/bot_badge", {226, 92}, {26, 26});
    botBadge->gameObject()->SetActive(false);
    figure->botBadge = botBadge->gameObject();
    return figure;
}

template EnemyPlayerController* BuildFigureCard<EnemyPlayerController>(engine::GameObject*, const std::string&,
                                                                       engine::Vec2, GameAssets&);
template LocalPlayerController* BuildFigureCard<LocalPlayerController>(engine::GameObject*, const std::string&,
                                                                       engine::Vec2, GameAssets&);

} // namespace Korvadel
