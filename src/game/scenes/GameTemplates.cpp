// GameTemplates: the matchmaking, turn end and end-of-match popups of the game scene.
#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "game/match/MatchmakingPopup.h"
#include "game/players/EndGamePopup.h"
#include "game/players/LocalPlayerController.h"
#include "game/players/PlayerInfoUIElement.h"
#include "game/players/TurnEndPopup.h"
#include "game/players/TurnItem.h"
#include "game/scenes/GameAssets.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/Ui.h"

#include <fmt/format.h>

namespace Korvadel {

namespace {

// The root of a popup: a panel over the whole screen that takes every click; "Show" pops it in, "Exit"
// fades it out, "Result" shows its ResultScreen child (when it has one).
void PopupRoot(engine::GameObject& root) {
    static const auto controller = [] {
        auto c = std::make_shared<engine::AnimatorController>();
        c->Trigger("Show", engine::AnimationClip().ScalePop("", 1.05f, 0.3f))
            .Trigger("Exit", engine::AnimationClip().Fade("", 0.0f, 0.3f))
            .Trigger("Result",
                     engine::AnimationClip().Show("ResultScreen").ScalePop("ResultScreen", 1.1f, 0.4f));
        return c;
    }();
    root.transform.Stretch();
    root.AddComponent<engine::Image>(Ui::PanelColour);
    root.AddComponent<engine::Animator>()->controller = controller;
}

// One player row: position, avatar, name, money and gas, lock-token badge.
PlayerInfoUIElement* PlayerRow(engine::GameObject* parent, const std::string& name, float y,
                               GameAssets& assets) {
    engine::GameObject* row = Ui::Panel(parent, name, {270, y}, {480, 100}, {46, 64, 94, 255})->gameObject();
    auto* element = row->AddComponent<PlayerInfoUIElement>();
    element->avatarList = &assets.avatarList;
    element->positionIndicator = Ui::Text(row, "Position", "", {40, 50}, {60, 50}, 28, true);
    element->playerAvatar =
        Ui::Picture(row, "Avatar", assets.avatarList.GetAvatar(0).avatarImage, {110, 50}, {80, 80});
    element->text = Ui::Text(row, "Name", "", {250, 30}, {180, 40}, 26, true);
    element->playerMoney = Ui::Text(row, "Money", "", {230, 72}, {140, 36}, 22);
    element->fuelText = Ui::Text(row, "Gas", "", {360, 72}, {100, 36}, 22);
    engine::GameObject* badge =
        Ui::Text(row, "LockToken", "LOCK", {430, 30}, {80, 36}, 20, true)->gameObject();
    badge->SetActive(false);
    element->lockTokenIndicator = badge;
    return element;
}

} // namespace

engine::Template MatchmakingPopupTemplate(GameAssets& assets) {
    return engine::Template("MatchmakingPopup", [&assets](engine::GameObject& root) {
        PopupRoot(root);
        Ui::Text(&root, "Title", "Waiting for players", {270, 200}, {480, 60}, 36, true);
        auto* popup = root.AddComponent<Networking::MatchmakingPopup>();
        popup->roomReference = &assets.roomReference;
        popup->enterPlayingEvent = &assets.enterPlayingState;
        popup->localPlayerElement = PlayerRow(&root, "LocalPlayerRow", 320, assets);
        popup->remotePlayersElements = {PlayerRow(&root, "FirstOpponentRow", 440, assets),
                                        PlayerRow(&root, "SecondOpponentRow", 560, assets)};
    });
}

engine::Template TurnEndPopupTemplate(GameAssets& assets) {
    return engine::Template("TurnEndPopup", [&assets](engine::GameObject& root) {
        PopupRoot(root);
        auto* popup = root.AddComponent<TurnEndPopup>();
        popup->roomReference = &assets.roomReference;
        Ui::Text(&root, "Title", "TURN", {270, 120}, {300, 50}, 30, true);
        popup->turnNumber = Ui::Text(&root, "TurnNumber", "", {270, 190}, {300, 80}, 64, true);

        // The turn list: one row per turn of the match, laid out last turn first (the popup reverses
        // the list), inside a window that clips it.
        const int turns = std::max(1, assets.roomReference.ServerGameConfig.gameParameters.finalTurn);
        engine::GameObject* window = Ui::Box(&root, "TurnWindow", {270, 420}, {300, 220});
        engine::GameObject* list =
            Ui::Box(window, "TurnList", {150, 110 + 110.0f * turns / 2}, {300, 110.0f * turns});
        popup->turnScrollRoot = list;
        for (int k = turns; k >= 1; --k) {
            engine::GameObject* row =
                Ui::Box(list, fmt::format("Turn{0}", k), {150, 55 + 110.0f * (k - 1)}, {300, 100});
            Ui::Text(row, "Label", fmt::format("Turn {0}", k), {100, 50}, {180, 60}, 30);
            auto* item = row->AddComponent<TurnItem>();
            item->auctionIcon =
                Ui::Panel(row, "AuctionIcon", {230, 50}, {30, 30}, {241, 196, 15, 255})->gameObject();
            item->auctionText =
                Ui::Text(row, "AuctionText", "AUCTION", {230, 80}, {120, 24}, 16, true)->gameObject();
            popup->turnItems.push_back(item);
        }

        engine::GameObject* hud = Ui::Panel(&root, "LocalPlayerHud", {270, 700}, {300, 110})->gameObject();
        auto* local = hud->AddComponent<LocalPlayerController>();
        local->nameLabel = Ui::Text(hud, "Name", "", {150, 30}, {280, 40}, 26, true);
        local->infoLabel = Ui::Text(hud, "Info", "", {150, 78}, {280, 40}, 22);
        popup->localPlayerHud = local;
    });
}

engine::Template EndGamePopupTemplate(GameAssets& assets) {
    return engine::Template("EndGamePopup", [&assets](engine::GameObject& root) {
        PopupRoot(root);
        Ui::Text(&root, "Title", "Final ranking", {270, 160}, {480, 60}, 38, true);
        auto* popup = root.AddComponent<EndGamePopup>();
        popup->roomReference = &assets.roomReference;
        popup->playerInfos = {PlayerRow(&root, "FirstRow", 300, assets),
                              PlayerRow(&root, "SecondRow", 420, assets),
                              PlayerRow(&root, "ThirdRow", 540, assets)};
        Ui::Text(&root, "Hint", "Touch the screen to go on", {270, 860}, {480, 40}, 24);
        // The winner's result screen, shown by the "Result" trigger.
        engine::GameObject* result =
            Ui::Panel(&root, "ResultScreen", {270, 480}, {500, 300}, {241, 196, 15, 255})->gameObject();
        Ui::Text(result, "Text", "YOU WIN!", {250, 150}, {480, 100}, 64, true);
        result->SetActive(false);
    });
}

} // namespace Korvadel
