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
#include "game/scenes/FigureCard.h"
#include "game/scenes/GameAssets.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/RectMask.h"
#include "game/scenes/Ui.h"
#include "game/scenes/WidgetNames.h"

#include <algorithm>
#include <fmt/format.h>

namespace Korvadel {

namespace {

// The root of a popup: an opaque backdrop over the whole screen that takes every click; "Show" pops it
// in, "Exit" fades it out, "Result" shows its ResultScreen child (when it has one).
void PopupRoot(engine::GameObject& root) {
    static const auto controller = [] {
        auto c = std::make_shared<engine::AnimatorController>();
        c->Trigger("Show", engine::AnimationClip().ScalePop("", 1.05f, 0.3f))
            .Trigger("Exit", engine::AnimationClip().Fade("", 0.0f, 0.3f))
            .Trigger("Result",
                     engine::AnimationClip().Show("ResultScreen").ScalePop("ResultScreen", 1.1f, 0.4f));
        return c;
    }();
    Ui::MakePopupRoot(root, Ui::BackdropColour);
    root.AddComponent<engine::Animator>()->controller = controller;
}

engine::Label* LeftText(engine::GameObject* parent, const std::string& name, engine::Vec2 position,
                        engine::Vec2 size, float fontSize, bool bold = false) {
    engine::Label* label = Ui::Text(parent, name, "", position, size, fontSize, bold);
    label->alignment = platform::TextAlign::Left;
    return label;
}

// One player row, 500 x 100: position, avatar, name over money and gas, lock-token badge.
PlayerInfoUIElement* PlayerRow(engine::GameObject* parent, const std::string& name, float y,
                               GameAssets& assets) {
    engine::GameObject* row = Ui::Panel(parent, name, {270, y}, {500, 100}, Ui::CardColour)->gameObject();
    auto* element = row->AddComponent<PlayerInfoUIElement>();
    element->avatarList = &assets.avatarList;
    element->positionIndicator = Ui::Text(row, "Position", "", {42, 50}, {64, 50}, 30, true);
    element->positionIndicator->color = Ui::AccentColour;
    element->playerAvatar =
        Ui::Picture(row, "Avatar", assets.avatarList.GetAvatar(0).avatarImage, {114, 50}, {76, 76});
    element->text = LeftText(row, "Name", {284, 28}, {228, 36}, 22, true);
    element->text->shrinkToFit = true;
    Ui::Caption(row, "MoneyCaption", "MONEY", {230, 58}, {120, 18})->alignment = platform::TextAlign::Left;
    element->playerMoney = LeftText(row, "Money", {230, 80}, {120, 28}, 22);
    Ui::Caption(row, "GasCaption", "GAS", {340, 58}, {80, 18})->alignment = platform::TextAlign::Left;
    element->fuelText = LeftText(row, "Gas", {340, 80}, {80, 28}, 22);
    engine::GameObject* badge =
        Ui::Panel(row, "LockToken", {446, 50}, {84, 34}, Ui::LockColour)->gameObject();
    badge->GetComponent<engine::Image>()->raycastTarget = false;
    auto* lock = Ui::Fill(badge, "Label")->AddComponent<engine::Label>("LOCK");
    lock->fontSize = 18.0f;
    lock->bold = true;
    badge->SetActive(false);
    element->lockTokenIndicator = badge;
    return element;
}

} // namespace

engine::Template MatchmakingPopupTemplate(GameAssets& assets) {
    return engine::Template("MatchmakingPopup", [&assets](engine::GameObject& root) {
        PopupRoot(root);
        Ui::Text(&root, "Title", "Waiting for players", {270, 170}, {500, 60}, 36, true);
        auto* popup = root.AddComponent<Networking::MatchmakingPopup>();
        popup->roomReference = &assets.roomReference;
        popup->enterPlayingEvent = &assets.enterPlayingState;
        popup->soundReference = &assets.soundReference;
        popup->localPlayerElement = PlayerRow(&root, "LocalPlayerRow", 290, assets);
        popup->remotePlayersElements = {PlayerRow(&root, "FirstOpponentRow", 410, assets),
                                        PlayerRow(&root, "SecondOpponentRow", 530, assets)};
    });
}

engine::Template TurnEndPopupTemplate(GameAssets& assets) {
    return engine::Template("TurnEndPopup", [&assets](engine::GameObject& root) {
        PopupRoot(root);
        auto* popup = root.AddComponent<TurnEndPopup>();
        popup->roomReference = &assets.roomReference;
        popup->soundReference = &assets.soundReference;
        Ui::Caption(&root, "Title", "TURN", {270, 110}, {300, 40})->fontSize = 28;
        popup->turnNumber = Ui::Text(&root, "TurnNumber", "", {270, 175}, {300, 90}, 72, true);

        // The turn list: one 110-unit row per turn of the match, laid out first turn at the top, inside a
        // window three rows high that clips it. The list starts with turn 1 in the middle slot and the
        // popup moves it up one row per turn gone, so once it has slid the current turn sits in the
        // middle slot (marked), the turn before above it and the next one below.
        const int turns = std::max(1, assets.roomReference.ServerGameConfig.gameParameters.finalTurn);
        const float row = 110.0f;
        Ui::Panel(&root, "TurnFrame", {270, 430}, {340, 350}, Ui::CardColour);
        engine::GameObject* window = Ui::Box(&root, "TurnWindow", {270, 430}, {320, 3 * row});
        window->AddComponent<RectMask>();
        Ui::Panel(window, "CurrentTurnMark", {160, 1.5f * row}, {320, row - 6}, {46, 134, 193, 110})
            ->raycastTarget = false;
        engine::GameObject* list =
            Ui::Box(window, "TurnList", {160, row + row * static_cast<float>(turns) / 2},
                    {300, row * static_cast<float>(turns)});
        popup->turnScrollRoot = list;
        for (int k = turns; k >= 1; --k) {
            engine::GameObject* item =
                Ui::Box(list, fmt::format("Turn{0}", k), {150, row / 2 + row * static_cast<float>(k - 1)},
                        {300, row - 10});
            Ui::Text(item, "Label", fmt::format("Turn {0}", k), {105, 50}, {180, 60}, 30, true);
            auto* turnItem = item->AddComponent<TurnItem>();
            engine::Image* icon = Ui::Panel(item, "AuctionIcon", {242, 38}, {28, 28}, Ui::AccentColour);
            icon->raycastTarget = false;
            turnItem->auctionIcon = icon->gameObject();
            engine::Label* text = Ui::Text(item, "AuctionText", "AUCTION", {242, 68}, {110, 22}, 15, true);
            text->color = Ui::AccentColour;
            turnItem->auctionText = text->gameObject();
            popup->turnItems.push_back(turnItem);
        }

        // The copy of the local player's HUD, laid out like the figure on the map.
        popup->localPlayerHud =
            BuildFigureCard<LocalPlayerController>(&root, "LocalPlayerHud", {270, 720}, assets);
    });
}

engine::Template EndGamePopupTemplate(GameAssets& assets) {
    return engine::Template(WidgetNames::EndGamePopup, [&assets](engine::GameObject& root) {
        PopupRoot(root);
        Ui::Text(&root, "Title", "Final ranking", {270, 160}, {500, 60}, 38, true);
        auto* popup = root.AddComponent<EndGamePopup>();
        popup->roomReference = &assets.roomReference;
        popup->playerInfos = {PlayerRow(&root, "FirstRow", 290, assets),
                              PlayerRow(&root, "SecondRow", 410, assets),
                              PlayerRow(&root, "ThirdRow", 530, assets)};
        Ui::Caption(&root, "Hint", "Touch the screen to go on", {270, 860}, {500, 40})->fontSize = 22;
        // The winner's result screen, shown by the "Result" trigger.
        engine::GameObject* result =
            Ui::Panel(&root, "ResultScreen", {270, 470}, {500, 320}, Ui::AccentColour)->gameObject();
        engine::Label* win = Ui::Text(result, "Text", "YOU WIN!", {250, 160}, {480, 100}, 64, true);
        win->color = Ui::BackdropColour;
        result->SetActive(false);
    });
}

} // namespace Korvadel
