// LockPopupTemplates: layout of the lock offer, the locked-player popup, the gas station popup and the
// player card they share.
#include "game/scenes/LockPopupTemplates.h"

#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/Button.h"
#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Resources.h"
#include "engine/Tween.h"
#include "game/destinations/GasStationPopup.h"
#include "game/locks/BlockPopup.h"
#include "game/locks/BlockedPopup.h"
#include "game/locks/LockPlayerCell.h"
#include "game/locks/LockPopupsController.h"
#include "game/scenes/CountdownRing.h"
#include "game/scenes/GameAssets.h"
#include "game/scenes/Ui.h"
#include "game/scenes/WidgetNames.h"

#include <fmt/format.h>
#include <memory>
#include <string>

namespace Korvadel {

namespace {

// Builds the lock offer, the locked-player popup and the gas station popup as templates, and sets
// up the controller that receives the offer's template. Each template wraps a callback that adds
// an animator, a popup component and a tree of widgets under the root it is given, then stores
// pointers to those widgets in the component. Animation clips find their widgets by path from the
// root, such as Panel/Padlock, so a widget's name and parent must agree with the clips. The
// callbacks capture the assets by reference and the components keep addresses of its members, so
// the assets must outlive both.
constexpr engine::Color InkColour{45, 42, 62, 255};     // the art's outline plum, for words on cream
constexpr engine::Color RedInkColour{196, 58, 52, 255}; // the art's red, darkened to read on cream
constexpr engine::Color OffTint{150, 146, 160, 255};    // a picture shown as not available

// Wrapping and shrinking exclude each other: a single line shrinks to fit its box, while a wrapped
// text keeps its font size and so needs a box tall enough for all its lines.
engine::Label* InkText(engine::GameObject* parent, const std::string& name, const std::string& text,
                       engine::Vec2 position, engine::Vec2 size, float fontSize, bool wrap = false) {
    engine::Label* label = Ui::Text(parent, name, text, position, size, fontSize, true);
    label->color = InkColour;
    label->wrap = wrap;
    label->shrinkToFit = !wrap;
    return label;
}

// A popup root that fades as a whole: the group comes before the backdrop so that it covers it too.
void FadingPopupRoot(engine::GameObject& root) {
    root.AddComponent<engine::CanvasGroup>();
    Ui::MakePopupRoot(root);
}

// One player on a white card: avatar on the left, the name above, the gas with its drop below.
LockPlayerCell* PlayerCard(engine::GameObject* parent, const std::string& name, engine::Vec2 position,
                           GameAssets& assets) {
    // Child positions are centres measured from the card's top left corner. The avatar spans x 18
    // to 86, so the second column starts near 100: the name at 226 - 126 = 100 and the gas icon at
    // 112 - 13 = 99. A new card size means working these numbers out again.
    constexpr engine::Vec2 size{440, 88};
    engine::Image* card = Ui::Picture(parent, name, "UI/card", position, size);
    card->raycastTarget = false;
    engine::GameObject* object = card->gameObject();
    auto* cell = object->AddComponent<LockPlayerCell>();
    cell->roomReference = &assets.roomReference;
    cell->avatarList = &assets.avatarList;
    cell->playerAvatar = Ui::Picture(object, "Avatar", "Avatars/avatar_0", {52, 44}, {68, 68});
    cell->playerAvatar->raycastTarget = false;
    // Name and gas are built empty and the avatar picture is a placeholder; nothing in this
    // function picks a player.
    engine::Label* playerName = InkText(object, "Name", "", {226, 28}, {252, 32}, 24);
    playerName->alignment = platform::TextAlign::Left;
    cell->playerNameText = playerName;
    Ui::Picture(object, "GasIcon", "Icons/gas", {112, 63}, {26, 26})->raycastTarget = false;
    engine::Label* gas = InkText(object, "Gas", "", {164, 63}, {64, 28}, 22);
    gas->alignment = platform::TextAlign::Left;
    cell->gasText = gas;
    return cell;
}

// The controller is built on the first call and then shared by every popup that asks for it. It
// can be shared because its clips hold paths, not pointers to widgets, and it is handed out as
// const so that no popup can alter another's animations. In Exit, Join pairs the fade with the
// shrink to 0.9, so the popup is gone after 0.3 seconds rather than 0.6.
std::shared_ptr<const engine::AnimatorController> ShowExitAnimations() {
    static const auto controller = [] {
        auto c = std::make_shared<engine::AnimatorController>();
        // The offer's padlock opens again each time (a lock snapped it shut as the offer left).
        c->Trigger(
             "Show",
             engine::AnimationClip().Pose("Panel/Padlock", "Lock/lock_offer").ScalePop("Panel", 1.06f, 0.3f))
            .Trigger("Exit", engine::AnimationClip()
                                 .Fade("", 0.0f, 0.3f)
                                 .Join()
                                 .Scale("Panel", {0.9f, 0.9f}, 0.3f)
                                 .SetEase(engine::Ease::InQuad));
        return c;
    }();
    return controller;
}

// The locked player's popup opens as the others do, then its padlock snaps shut and its chain rattles.
std::shared_ptr<const engine::AnimatorController> LockedAnimations() {
    static const auto controller = [] {
        // A copy, so that defining Show anew leaves the offer's shared controller as it is, while
        // Exit is carried over. The three pops of this Show follow one another: 0.3 + 0.3 + 0.2 =
        // 0.8 seconds.
        auto c = std::make_shared<engine::AnimatorController>(*ShowExitAnimations());
        c->Trigger("Show", engine::AnimationClip()
                               .ScalePop("Panel", 1.06f, 0.3f)
                               .ScalePop("Panel/Picture", 1.3f, 0.3f)
                               .SetEase(engine::Ease::OutQuart)
                               .ScalePop("Panel/Chain", 1.12f, 0.2f));
        return c;
    }();
    return controller;
}

} // namespace

engine::Template LockOfferPopupTemplate(GameAssets& assets) {
    return engine::Template(WidgetNames::LockOfferPopup, [&assets](engine::GameObject& root) {
        FadingPopupRoot(root);
        auto* animator = root.AddComponent<engine::Animator>();
        animator->controller = ShowExitAnimations();
        auto* popup = root.AddComponent<BlockPopup>();
        popup->roomReference = &assets.roomReference;
        popup->animator = animator;

        // The panel is centred on the 540 x 960 canvas, covering x 20 to 520 and y 120 to 840.
        // Everything placed in it below uses the panel's own 500 x 720 space.
        engine::GameObject* panel =
            Ui::Picture(&root, "Panel", "UI/panel_large", {270, 480}, {500, 720})->gameObject();
        Ui::PanelHeader(panel, "LOCK ROUND", 500);
        // Kept in a local because the lock button's second listener changes its sprite and scale.
        // The Show clip reaches the same object as Panel/Padlock.
        engine::Image* padlock = Ui::Picture(panel, "Padlock", "Lock/lock_offer", {250, 150}, {110, 110});
        padlock->raycastTarget = false;
        popup->timer = BuildCountdownRing(panel, {420, 150}, 72); // the offer's time left
        InkText(panel, "Text",
                "Lock this place: the players who come after you here lose this turn's action.", {250, 240},
                {440, 50}, 20, true);
        popup->localPlayerCell = PlayerCard(panel, "LocalPlayer", {250, 310}, assets);

        // The tokens the local player holds; a lock spends one.
        engine::GameObject* tokens = Ui::Box(panel, "Tokens", {250, 380}, {440, 34});
        Ui::Picture(tokens, "Icon", "Icons/lock_token", {130, 17}, {32, 32})->raycastTarget = false;
        InkText(tokens, "Caption", "LOCK TOKENS", {235, 17}, {170, 30}, 20);
        engine::Label* count = InkText(tokens, "Count", "", {345, 17}, {50, 32}, 26);
        count->color = RedInkColour;
        popup->tokenCountText = count;

        InkText(panel, "OpponentsCaption", "AFTER YOU AT THIS PLACE", {250, 421}, {440, 26}, 18);
        // The cards are 88 high and 94 apart, which leaves a gap of 6: centres 480 and 574, the
        // last one ending at 618. The buttons begin at 668 - 38 = 630, so a third card at 668
        // would cover them.
        for (int k = 0; k < 2; ++k) {
            popup->enemyPlayerCells.push_back(PlayerCard(
                panel, fmt::format("Opponent{0}", k), {250, 480.0f + 94.0f * static_cast<float>(k)}, assets));
        }

        engine::Button* lock =
            Ui::ArtButton(panel, WidgetNames::LockButton, "red", "LOCK", {135, 668}, {200, 76});
        lock->onClick.AddListener([popup] { popup->PressLock(); });
        // The padlock snaps shut while the offer leaves.
        lock->onClick.AddListener([padlock] {
            padlock->sprite = engine::Resources::LoadSprite("Lock/lock_shut");
            // The padlock jumps to 1.35 and settles back to 1 in 0.2 seconds, short enough to
            // finish within the 0.3 seconds of the Exit clip.
            padlock->gameObject()->transform.localScale = {1.35f, 1.35f};
            engine::Tween::Scale(padlock->gameObject(), 1.0f, 0.2f).SetEase(engine::Ease::OutQuart);
        });
        popup->lockButton = lock;
        engine::Button* pass =
            Ui::ArtButton(panel, WidgetNames::PassButton, "blue", "PASS", {365, 668}, {200, 76});
        pass->onClick.AddListener([popup] { popup->PressPass(); });
        popup->passButton = pass;
        Ui::PopupKeys(root, lock, pass);
        // Deactivated last, once the widgets, pointers and listeners are all in place, so whoever
        // shows the popup finds it complete.
        root.SetActive(false);
    });
}

engine::Template BlockedPopupTemplate(GameAssets& assets) {
    return engine::Template(WidgetNames::BlockedPopup, [&assets](engine::GameObject& root) {
        FadingPopupRoot(root);
        auto* animator = root.AddComponent<engine::Animator>();
        animator->controller = LockedAnimations();
        auto* popup = root.AddComponent<BlockedPopup>();
        popup->roomReference = &assets.roomReference;
        popup->soundReference = &assets.soundReference;
        popup->animator = animator;

        engine::GameObject* panel =
            Ui::Picture(&root, "Panel", "UI/panel_large", {270, 480}, {500, 720})->gameObject();
        Ui::PanelHeader(panel, "LOCKED OUT!", 500);
        // Picture here and Chain below are named in the Show clip of LockedAnimations; renaming
        // either or moving it out of Panel would detach it from its animation.
        Ui::Picture(panel, "Picture", "Lock/locked", {250, 182}, {160, 160})->raycastTarget = false;
        InkText(panel, "Text", "A player who got here first locked this place. You lose this turn's action.",
                {250, 298}, {440, 52}, 20, true);
        Ui::Picture(panel, "Chain", "Lock/chain", {250, 348}, {240, 40})->raycastTarget = false;
        popup->lockedCaption = InkText(panel, "LockedCaption", "LOCKED THIS TURN", {250, 384}, {440, 26}, 18);
        // Centres 442 and 536, so the second card ends at 580, just above the countdown caption,
        // whose box starts at 606 - 13 = 593. There is room for two cards only.
        for (int k = 0; k < 2; ++k) {
            popup->lockedPlayerCells.push_back(PlayerCard(
                panel, fmt::format("Locked{0}", k), {250, 442.0f + 94.0f * static_cast<float>(k)}, assets));
        }

        InkText(panel, "CountdownCaption", "BACK TO THE MAP IN", {250, 606}, {440, 26}, 18);
        popup->timer = BuildCountdownRing(panel, {250, 660}, 72);
        root.SetActive(false);
    });
}

engine::Template GasStationPopupTemplate(GameAssets& assets) {
    return engine::Template(WidgetNames::GasStationPopup, [&assets](engine::GameObject& root) {
        // Made once, when the first gas station popup is built, and shared by later ones. It must
        // not capture root or any widget, since those belong to a single instance.
        static const auto animations = [] {
            auto c = std::make_shared<engine::AnimatorController>();
            // Each of the two triggers shows one token look and also hides the other, so the
            // result is the same whichever look was visible before. The icon's pop is joined to
            // the panel's and outlasts it by 0.1 seconds.
            c->Trigger("BlockOn", engine::AnimationClip()
                                      .Show("Panel/TokenOn")
                                      .Hide("Panel/TokenOff")
                                      .ScalePop("Panel", 1.06f, 0.3f)
                                      .Join()
                                      .ScalePop("Panel/TokenOn/Icon", 1.3f, 0.4f))
                .Trigger("BlockOff", engine::AnimationClip()
                                         .Hide("Panel/TokenOn")
                                         .Show("Panel/TokenOff")
                                         .ScalePop("Panel", 1.06f, 0.3f))
                .Trigger("Exit", engine::AnimationClip()
                                     .Fade("", 0.0f, 0.3f)
                                     .Join()
                                     .Scale("Panel", {0.9f, 0.9f}, 0.3f)
                                     .SetEase(engine::Ease::InQuad));
            return c;
        }();
        FadingPopupRoot(root);
        auto* animator = root.AddComponent<engine::Animator>();
        animator->controller = animations;

        engine::GameObject* panel =
            Ui::Picture(&root, "Panel", "UI/panel_medium", {270, 470}, {500, 480})->gameObject();
        Ui::PanelHeader(panel, "FULL TANK", 500);
        InkText(panel, "Text", "Your tank is full again.", {250, 120}, {440, 32}, 24);
        PlayerCard(panel, "Player", {250, 190}, assets);

        // The two looks of the lock token; the trigger of the first frame shows one of them.
        const auto tokenLook = [&](const char* name, const char* title, const char* line, bool available) {
            // Both looks fill the same box, y 245 to 355 between the player card and the button,
            // so they would overlap if shown together. That is why each is built inactive.
            engine::GameObject* look = Ui::Box(panel, name, {250, 300}, {440, 110});
            engine::Image* icon = Ui::Picture(look, "Icon", "Icons/lock_token", {48, 55}, {64, 64});
            icon->raycastTarget = false;
            // Both looks use the same token picture; the tint alone marks it as not available.
            if (!available) {
                icon->color = OffTint;
            }
            engine::Label* heading = InkText(look, "Title", title, {258, 26}, {340, 30}, 24);
            heading->alignment = platform::TextAlign::Left;
            if (available) {
                heading->color = RedInkColour;
            }
            engine::Label* text = InkText(look, "Text", line, {258, 76}, {340, 48}, 19, true);
            text->alignment = platform::TextAlign::Left;
            look->SetActive(false);
        };
        tokenLook("TokenOn", "LOCK TOKEN READY",
                  "Be first at a place to lock the players who come after you.", true);
        tokenLook("TokenOff", "NO LOCK TOKEN", "Without a token you cannot lock other players.", false);

        auto* popup = root.AddComponent<GasStationPopup>();
        popup->roomReference = &assets.roomReference;
        popup->soundReference = &assets.soundReference;
        popup->animator = animator;
        engine::Button* confirm =
            Ui::ArtButton(panel, WidgetNames::GasStationConfirmButton, "green", "OK", {250, 418}, {240, 80});
        confirm->onClick.AddListener([popup] { popup->OnConfirmButton(); });
        popup->confirmButton = confirm;
        root.SetActive(false);
    });
}

// The controller receives a template, not a finished popup, so no offer is built here. The
// template's callback runs later, after this function has returned, and still reads the assets
// then.
void BuildLockRound(engine::GameObject* blockGroup, GameAssets& assets) {
    auto* controller = blockGroup->AddComponent<LockPopupsController>();
    controller->roomReference = &assets.roomReference;
    controller->blockPopupTemplate = LockOfferPopupTemplate(assets);
}

} // namespace Korvadel
