// FigureCard: the card's objects, references and clips.
#include "game/scenes/FigureCard.h"

#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/LabelPulse.h"
#include "game/players/FigurePose.h"
#include "game/players/LocalPlayerController.h"
#include "game/scenes/GameAssets.h"
#include "game/scenes/Ui.h"

namespace Korvadel {

namespace {

// Builds the card that stands for a player, in a Card or a Bar layout, and the animation clips
// that drive it. BuildFigureCard creates the child objects and stores them in the figure
// component, which fills in their contents later. Two animators work on the result: one on the
// card plays the pose clips, the other on the crown's holder plays the gain and lose clips. Clips
// find their targets by child name, so "Body", "Crown" and "Drawer" must match the names of the
// objects.
constexpr engine::Vec2 CardSize{254.0f, 122.0f};
constexpr engine::Vec2 Feet{42.0f, 118.0f}; // where the body stands on the card

// The picture changes first, in the Call, and the movement follows. Both branches finish with the
// body at `feet`, so the next clip starts from the same place. The lambda captures by value
// because it runs long after this function has returned.
engine::AnimationClip PoseClip(FigurePose::Pose pose, engine::Vec2 feet, bool hop, bool hud) {
    engine::AnimationClip clip;
    clip.Call([pose, hud](engine::GameObject& card) {
        if (auto* figure = card.GetComponent<FigurePose>()) {
            figure->ShowPose(pose);
        }
        if (hud) {
            ReturnHudToRest(card);
        }
    });
    // Y grows downwards, so subtracting 10 lifts the body: on the Card layout it goes from y 118
    // to 108 and back, in 0.26 seconds altogether.
    if (hop) {
        // Setting off: a little jump, then the run cycle carries on by itself.
        clip.Move("Body", {feet.x, feet.y - 10.0f}, 0.12f)
            .Move("Body", feet, 0.14f)
            .SetEase(engine::Ease::InQuad);
    } else {
        clip.Move("Body", feet, 0.08f).Join().ScalePop("Body", 1.15f, 0.3f);
    }
    return clip;
}

// An image whose picture the figure sets when it is connected.
engine::Image* Slot(engine::GameObject* parent, const std::string& name, engine::Vec2 position,
                    engine::Vec2 size) {
    auto* image = Ui::Box(parent, name, position, size)->AddComponent<engine::Image>();
    image->raycastTarget = false;
    image->alpha = 1.0f;
    return image;
}

} // namespace

// Each call makes a new controller, with `feet` fixed inside its clips, so one controller suits
// only cards whose body stands at that point. BuildAuctionSliderGroup lists the same seven trigger
// names to hide the bid controls on every pose; a pose added only here would leave those controls
// showing.
std::shared_ptr<engine::AnimatorController> FigurePoseController(engine::Vec2 feet, bool hud) {
    using Pose = FigurePose::Pose;
    auto controller = std::make_shared<engine::AnimatorController>();
    controller->Trigger("Set_Default", PoseClip(Pose::Default, feet, false, hud))
        .Trigger("Set_Running", PoseClip(Pose::Running, feet, true, hud))
        .Trigger("Set_Dumpster", PoseClip(Pose::Dumpster, feet, false, hud))
        .Trigger("Set_Gas_Station", PoseClip(Pose::GasStation, feet, false, hud))
        .Trigger("Set_Expert", PoseClip(Pose::Expert, feet, false, hud))
        .Trigger("Set_Pawn", PoseClip(Pose::Pawn, feet, false, hud))
        .Trigger("Set_Auction", PoseClip(Pose::Auction, feet, false, hud));
    return controller;
}

// Only ever hides the drawer, never opens it. Cards without a LocalPlayerController, or without a
// child called "Drawer", are left as they are.
void ReturnHudToRest(engine::GameObject& card) {
    // The drawer goes back only when the player closed it: a new phase leaves an open drawer open.
    auto* local = card.GetComponent<LocalPlayerController>();
    if (local == nullptr) {
        return;
    }
    if (engine::GameObject* drawer = card.Find("Drawer"); drawer != nullptr && !local->isInventoryOpen) {
        drawer->SetActive(false);
    }
}

// LoseCrown leaves the crown hidden at scale 0, so GainCrown first sets the scale back to 1 in no
// time; without that step a crown won a second time would start its pop from nothing. Hide comes
// last in LoseCrown so that the shrinking can be seen.
std::shared_ptr<const engine::AnimatorController> CrownController() {
    auto controller = std::make_shared<engine::AnimatorController>();
    controller
        ->Trigger("GainCrown", engine::AnimationClip()
                                   .Scale("Crown", {1.0f, 1.0f}, 0.0f)
                                   .Show("Crown")
                                   .ScalePop("Crown", 1.4f, 0.4f))
        .Trigger("LoseCrown", engine::AnimationClip()
                                  .Scale("Crown", {0.0f, 0.0f}, 0.25f)
                                  .SetEase(engine::Ease::InQuad)
                                  .Hide("Crown"));
    return controller;
}

template <class Figure>
Figure* BuildFigureCard(engine::GameObject* parent, const std::string& name, engine::Vec2 position,
                        GameAssets& assets, FigureCardLayout layout) {
    const bool bar = layout == FigureCardLayout::Bar;
    // Card: the body at the left, then name; money and gas below it (Card), or all on one line (Bar).
    const engine::Vec2 size = bar ? engine::Vec2{540.0f, 76.0f} : CardSize;
    const engine::Vec2 feet = bar ? engine::Vec2{44.0f, 70.0f} : Feet;
    static const std::shared_ptr<const engine::AnimatorController> cardPoses = FigurePoseController(Feet);
    static const std::shared_ptr<const engine::AnimatorController> barPoses =
        FigurePoseController(engine::Vec2{44.0f, 70.0f});
    static const std::shared_ptr<const engine::AnimatorController> crown = CrownController();

    engine::Image* card = Ui::Panel(parent, name, position, size);
    card->raycastTarget = false;
    engine::GameObject* object = card->gameObject();
    auto* figure = object->AddComponent<Figure>();
    figure->AvatarList = &assets.avatarList;

    // The body stands on a soft shadow; the crown floats over its head.
    Ui::Panel(object, "Spot", {feet.x, feet.y - 3.0f}, {48, 8}, {0, 0, 0, 70})->raycastTarget = false;
    engine::Image* body = Slot(object, "Body", feet, FigureBodySize);
    body->gameObject()->transform.pivot = {0.5f, 1.0f};
    auto* pose = object->AddComponent<FigurePose>();
    pose->body = body;
    figure->figurePose = pose;
    auto* animator = object->AddComponent<engine::Animator>();
    animator->controller = bar ? barPoses : cardPoses;
    figure->animator = animator;

    // The crown sits on the head.
    engine::GameObject* crownHolder =
        Ui::Box(object, "CrownHolder", {feet.x, feet.y - FigureBodySize.y + 2.0f}, {40, 30});
    engine::Image* crownImage = Ui::Picture(crownHolder, "Crown", "Icons/crown_badge", {20, 15}, {40, 30});
    crownImage->gameObject()->SetActive(false);
    auto* crownAnimator = crownHolder->AddComponent<engine::Animator>();
    crownAnimator->controller = crown;
    figure->crownAnimator = crownAnimator;

    // The name gets the card's whole width (Card) or the bar's left half (Bar): sixteen wide letters
    // fit there once the figure has set it smaller.
    engine::Label* nameLabel = bar ? Ui::Text(object, "Name", "", {219, 38}, {222, 30}, 20, true)
                                   : Ui::Text(object, "Name", "", {127, 17}, {238, 26}, 20, true);
    nameLabel->alignment = platform::TextAlign::Left;
    figure->enemyName = nameLabel;
    figure->nameFontSize = 20.0f;

    const engine::Vec2 avatarAt = bar ? engine::Vec2{92, 38} : engine::Vec2{98, 56};
    figure->playerAvatar = Slot(object, "Avatar", avatarAt, {28, 28});
    if (bar) {
        figure->playerAvatar->gameObject()->SetActive(false); // the bar's body is the player's own
    }

    const engine::Vec2 moneyAt = bar ? engine::Vec2{386, 38} : engine::Vec2{172, 56};
    engine::Label* moneyLabel = Ui::Text(object, "Money", "", moneyAt, {92, 28}, 22, true);
    moneyLabel->alignment = platform::TextAlign::Left;
    moneyLabel->color = Ui::AccentColour;
    figure->money = moneyLabel;
    moneyLabel->gameObject()->AddComponent<engine::LabelPulse>(); // money earned or spent: green or red pop

    const engine::Vec2 gasAt = bar ? engine::Vec2{446, 38} : engine::Vec2{98, 94};
    figure->gasIcon = Ui::Picture(object, "GasIcon", "Icons/gas", gasAt, {24, 24})->gameObject();
    engine::Label* gasLabel = Ui::Text(object, "Gas", "", {gasAt.x + 36.0f, gasAt.y}, {44, 26}, 20, true);
    gasLabel->alignment = platform::TextAlign::Left;
    figure->gas = gasLabel;
    gasLabel->gameObject()->AddComponent<engine::LabelPulse>(); // refuelled or used on a trip

    const engine::Vec2 badgesAt = bar ? engine::Vec2{516, 38} : engine::Vec2{186, 94};
    engine::Image* lockBadge = Ui::Picture(object, "LockToken", "Icons/lock_badge", badgesAt, {26, 26});
    lockBadge->gameObject()->SetActive(false);
    figure->lockToken = lockBadge->gameObject();
    engine::Image* botBadge =
        Ui::Picture(object, "BotBadge", "Icons/bot_badge", {badgesAt.x + 34.0f, badgesAt.y}, {26, 26});
    botBadge->gameObject()->SetActive(false);
    figure->botBadge = botBadge->gameObject();
    // In the gas row while a rival's connection is lost (their seat is held, the server plays it). Not
    // on the player's own bar: its own record says so only in the state it comes back to.
    if constexpr (std::is_same_v<Figure, LocalPlayerController>) {
        return figure;
    }
    engine::Label* away =
        Ui::Text(object, "Reconnecting", "reconnecting...", {150, gasAt.y}, {196, 26}, 18, true);
    away->shrinkToFit = true;
    away->color = Ui::MutedTextColour;
    away->gameObject()->SetActive(false);
    figure->reconnecting = away->gameObject();
    return figure;
}

// The template's body is in this source file, so other files can link only against the types
// instantiated here. A new kind of figure needs its own line.
template EnemyPlayerController* BuildFigureCard<EnemyPlayerController>(engine::GameObject*,
                                                                       const std::string&, engine::Vec2,
                                                                       GameAssets&, FigureCardLayout);
template LocalPlayerController* BuildFigureCard<LocalPlayerController>(engine::GameObject*,
                                                                       const std::string&, engine::Vec2,
                                                                       GameAssets&, FigureCardLayout);

} // namespace Korvadel
