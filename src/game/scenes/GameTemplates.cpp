// GameTemplates: the matchmaking, turn end and end-of-match popups of the game scene, and the waiting
// overlay over the map.
#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Resources.h"
#include "game/match/MatchmakingPopup.h"
#include "game/match/WaitPlayersScreen.h"
#include "game/match/WaitingPlayersStatus.h"
#include "game/players/CarTurnRankingIndicator.h"
#include "game/players/ConfettiRain.h"
#include "game/players/EndGamePopup.h"
#include "game/players/LocalPlayerController.h"
#include "game/players/PlayerInfoUIElement.h"
#include "game/players/TurnEndPopup.h"
#include "game/players/TurnItem.h"
#include "game/players/TurnRankingController.h"
#include "game/scenes/FigureCard.h"
#include "game/scenes/FriendsPopups.h"
#include "game/scenes/GameAssets.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/RectMask.h"
#include "game/scenes/Ui.h"
#include "game/scenes/WidgetNames.h"

#include <algorithm>
#include <fmt/format.h>

namespace Korvadel {

namespace {

// The turn strip's frame on the cream card: the navy of the rows, so its white words read as on them.
constexpr engine::Color FrameColour{46, 64, 94, 255};
// Words on the cream card that matter less: the ink, lighter.
constexpr engine::Color MutedInkColour{110, 104, 124, 255};

// A cream card of the popup art that takes no press: what lies on it is laid out by the caller, and the
// popup's root (which takes every press) stays what a touch reaches.
engine::GameObject* Card(engine::GameObject* parent, const std::string& name, engine::Vec2 position,
                         engine::Vec2 size, const std::string& title = {}) {
    engine::GameObject* card = Ui::CardPanel(parent, name, position, size, title);
    card->GetComponent<engine::Image>()->raycastTarget = false;
    return card;
}

// The root of a popup: an opaque backdrop over the whole screen that takes every click. "Show" pops it
// in, "Exit" fades it out, "Result" brings in its ResultScreen child (when it has one), and
// "SecondPlayer" / "ThirdPlayer" pop the matchmaking popup's opponent rows as they fill.
void PopupRoot(engine::GameObject& root) {
    static const auto controller = [] {
        auto c = std::make_shared<engine::AnimatorController>();
        c->Trigger("Show", engine::AnimationClip().ScalePop("", 1.05f, 0.3f))
            .Trigger("Exit", engine::AnimationClip().Fade("", 0.0f, 0.3f))
            .Trigger("Result", engine::AnimationClip()
                                   .Show("ResultScreen")
                                   .Fade("ResultScreen", 1.0f, 0.3f, 0.0f)
                                   .Join()
                                   .ScalePop("ResultScreen/Title", 1.15f, 0.5f))
            .Trigger("SecondPlayer", engine::AnimationClip().ScalePop("FirstOpponentRow", 1.06f, 0.3f))
            .Trigger("ThirdPlayer", engine::AnimationClip().ScalePop("SecondOpponentRow", 1.06f, 0.3f));
        return c;
    }();
    Ui::MakePopupRoot(root, Ui::BackdropColour);
    // Laid on the lobby's art, as the lobby's and the action popups' cream cards are.
    auto* backdrop = root.GetComponent<engine::Image>();
    backdrop->sprite = engine::Resources::LoadSprite("Backgrounds/lobby");
    backdrop->color = {255, 255, 255, 255};
    root.AddComponent<engine::Animator>()->controller = controller;
}

engine::Label* LeftText(engine::GameObject* parent, const std::string& name, engine::Vec2 position,
                        engine::Vec2 size, float fontSize, bool bold = false) {
    engine::Label* label = Ui::Text(parent, name, "", position, size, fontSize, bold);
    label->alignment = platform::TextAlign::Left;
    return label;
}

// A screen title on the ribbon art.
engine::Label* Title(engine::GameObject* parent, const std::string& text, float y) {
    Ui::Picture(parent, "Ribbon", "UI/ribbon", {270, y}, {420, 90});
    engine::Label* title = Ui::Text(parent, "Title", text, {270, y - 6}, {300, 56}, 30, true);
    title->shrinkToFit = true;
    return title;
}

// The lock-token badge of a row, hidden until a player with a token fills it.
engine::GameObject* LockBadge(engine::GameObject* parent, engine::Vec2 position, float size) {
    engine::GameObject* badge =
        Ui::Picture(parent, "LockToken", "Icons/lock_badge", position, {size, size})->gameObject();
    badge->SetActive(false);
    return badge;
}

// One player row, 500 x 100: position, avatar, name over money and gas, lock-token badge. A row of the
// matchmaking popup (`Seat::Waits`) shows, until a player takes its seat, a blank face and a waiting
// line, so a free seat never reads as a player with no money; any other row stays hidden until filled.
enum class Seat { Waits, Hidden };

PlayerInfoUIElement* PlayerRow(engine::GameObject* parent, const std::string& name, float y,
                               GameAssets& assets, Seat empty) {
    engine::GameObject* row = Ui::Panel(parent, name, {270, y}, {500, 100}, Ui::CardColour)->gameObject();
    auto* element = row->AddComponent<PlayerInfoUIElement>();
    element->avatarList = &assets.avatarList;

    engine::GameObject* seat = Ui::Fill(row, "Seat");
    element->filledSeat = seat;
    element->positionIndicator = Ui::Text(seat, "Position", "", {38, 50}, {60, 50}, 28, true);
    element->positionIndicator->color = Ui::AccentColour;
    element->playerAvatar =
        Ui::Picture(seat, "Avatar", assets.avatarList.GetAvatar(0).avatarImage, {110, 50}, {76, 76});
    element->text = LeftText(seat, "Name", {290, 30}, {260, 36}, 24, true);
    element->text->shrinkToFit = true;
    Ui::Picture(seat, "MoneyIcon", "Icons/money", {174, 72}, {26, 26});
    element->playerMoney = LeftText(seat, "Money", {238, 72}, {88, 28}, 22);
    element->playerMoney->shrinkToFit = true;
    Ui::Picture(seat, "GasIcon", "Icons/gas", {302, 72}, {26, 26});
    element->fuelText = LeftText(seat, "Gas", {362, 72}, {80, 28}, 22);
    element->fuelText->shrinkToFit = true;
    element->lockTokenIndicator = LockBadge(seat, {460, 50}, 44);

    if (empty == Seat::Hidden) {
        element->filledSeat = row;
        row->SetActive(false);
        return element;
    }
    engine::GameObject* waiting = Ui::Fill(row, "WaitingSeat");
    Ui::Panel(waiting, "Face", {110, 50}, {76, 76}, Ui::PanelColour)->raycastTarget = false;
    Ui::Text(waiting, "Mark", "?", {110, 50}, {76, 76}, 40, true)->color = Ui::MutedTextColour;
    engine::Label* line = LeftText(waiting, "Text", {310, 50}, {300, 40}, 22);
    line->text = "Waiting for a player...";
    line->color = Ui::MutedTextColour;
    element->emptySeat = waiting;
    waiting->SetActive(false);
    return element;
}

// One cell of the turn ranking, 500 x 84: position, avatar, name over the last place's label, money
// over gas, lock-token badge.
CarTurnRankingIndicator* RankingCell(engine::GameObject* parent, const std::string& name, engine::Vec2 at,
                                     GameAssets& assets) {
    engine::GameObject* cell = Ui::Panel(parent, name, at, {480, 84}, Ui::CardColour)->gameObject();
    auto* indicator = cell->AddComponent<CarTurnRankingIndicator>();
    indicator->AvatarList = &assets.avatarList;
    indicator->playerPosition = Ui::Text(cell, "Position", "", {36, 42}, {56, 44}, 26, true);
    indicator->playerPosition->color = Ui::AccentColour;
    indicator->AvatarSprite =
        Ui::Picture(cell, "Avatar", assets.avatarList.GetAvatar(0).avatarImage, {100, 42}, {64, 64});
    indicator->playerName = LeftText(cell, "Name", {238, 27}, {196, 32}, 22, true);
    indicator->playerName->shrinkToFit = true;
    indicator->lastLocalization = LeftText(cell, "LastPlace", {238, 60}, {196, 24}, 16, true);
    indicator->lastLocalization->color = Ui::MutedTextColour;
    Ui::Picture(cell, "MoneyIcon", "Icons/money", {356, 27}, {24, 24});
    indicator->playerMoney = LeftText(cell, "Money", {410, 27}, {72, 28}, 20);
    indicator->playerMoney->shrinkToFit = true;
    Ui::Picture(cell, "GasIcon", "Icons/gas", {356, 60}, {24, 24});
    indicator->playerGas = LeftText(cell, "Gas", {410, 60}, {72, 28}, 20);
    indicator->playerGas->shrinkToFit = true;
    indicator->playerHasBlock = LockBadge(cell, {470, 42}, 38);
    cell->SetActive(false); // shown once a player fills it
    return indicator;
}

} // namespace

engine::Template MatchmakingPopupTemplate(GameAssets& assets) {
    return engine::Template(WidgetNames::MatchmakingPopup, [&assets](engine::GameObject& root) {
        PopupRoot(root);
        Card(&root, "Card", {270, 455}, {540, 500});
        engine::Label* title = Title(&root, "Waiting for players", 170);
        auto* popup = root.AddComponent<Networking::MatchmakingPopup>();
        popup->titleText = title;
        popup->roomReference = &assets.roomReference;
        popup->enterPlayingEvent = &assets.enterPlayingState;
        popup->soundReference = &assets.soundReference;
        popup->localPlayerElement = PlayerRow(&root, "LocalPlayerRow", 300, assets, Seat::Waits);
        popup->remotePlayersElements = {PlayerRow(&root, "FirstOpponentRow", 420, assets, Seat::Waits),
                                        PlayerRow(&root, "SecondOpponentRow", 540, assets, Seat::Waits)};
        engine::Label* hint = Ui::InkText(&root, "Hint", "The match starts once every seat is taken",
                                          {270, 640}, {490, 40}, 20, true);
        hint->shrinkToFit = true;
        popup->hintText = hint;
        BuildFriendsMatchPanel(root, assets, hint);
    });
}

engine::Template TurnEndPopupTemplate(GameAssets& assets) {
    return engine::Template(WidgetNames::TurnEndPopup, [&assets](engine::GameObject& root) {
        PopupRoot(root);
        auto* popup = root.AddComponent<TurnEndPopup>();
        popup->roomReference = &assets.roomReference;
        popup->soundReference = &assets.soundReference;
        // The turn: a cream card, "TURN" and its number on the orange header, over the turn strip.
        engine::GameObject* card = Card(&root, "TurnCard", {270, 255}, {420, 470});
        engine::GameObject* header =
            Ui::Picture(card, "Header", "UI/panel_header", {210, 40}, {420, 96})->gameObject();
        Ui::Text(header, "TurnCaption", "TURN", {150, 44}, {150, 56}, 34, true);
        popup->turnNumber = Ui::Text(header, "TurnNumber", "", {272, 44}, {90, 60}, 44, true);

        // The turn list: one row per turn of the match, laid out first turn at the top, inside a window
        // three rows high that clips it. The list starts with turn 1 in the middle slot and the popup
        // moves it up one row per turn gone, so once it has slid the current turn sits in the middle
        // slot (marked), the turn before above it and the next one below.
        const int turns = std::max(1, assets.roomReference.ServerGameConfig.gameParameters.finalTurn);
        const auto row = static_cast<float>(popup->turnHeightIncrement);
        Ui::Panel(&root, "TurnFrame", {270, 300}, {340, 3 * row + 14}, FrameColour);
        engine::GameObject* window = Ui::Box(&root, "TurnWindow", {270, 300}, {320, 3 * row});
        window->AddComponent<RectMask>();
        Ui::Panel(window, "CurrentTurnMark", {160, 1.5f * row}, {320, row - 6}, {46, 134, 193, 110})
            ->raycastTarget = false;
        engine::GameObject* list =
            Ui::Box(window, "TurnList", {160, row + row * static_cast<float>(turns) / 2},
                    {300, row * static_cast<float>(turns)});
        popup->turnScrollRoot = list;
        // Above turn 1, the match's start: the window's top slot is never empty.
        engine::GameObject* start = Ui::Box(list, "Start", {150, -row / 2}, {300, row - 10});
        Ui::Text(start, "Label", "START", {100, 50}, {160, 60}, 24, true)->color = Ui::MutedTextColour;
        for (int k = turns; k >= 1; --k) {
            engine::GameObject* item =
                Ui::Box(list, fmt::format("Turn{0}", k), {150, row / 2 + row * static_cast<float>(k - 1)},
                        {300, row - 10});
            Ui::Text(item, "Label", fmt::format("Turn {0}", k), {100, 50}, {160, 60}, 30, true);
            auto* turnItem = item->AddComponent<TurnItem>();
            turnItem->auctionIcon =
                Ui::Picture(item, "AuctionIcon", "Auction/gavel", {240, 36}, {40, 40})->gameObject();
            engine::Label* text = Ui::Text(item, "AuctionText", "AUCTION", {240, 72}, {110, 22}, 15, true);
            text->color = Ui::AccentColour;
            turnItem->auctionText = text->gameObject();
            popup->turnItems.push_back(turnItem);
        }

        // Where everybody stands: the turn ranking, filled when the popup comes in.
        engine::GameObject* ranking = Card(&root, "TurnRanking", {270, 650}, {540, 320});
        auto* rankingController = ranking->AddComponent<TurnRankingController>();
        rankingController->roomRef = &assets.roomReference;
        Ui::InkText(ranking, "Caption", "RANKING", {270, 26}, {200, 24}, 18, true);
        for (int place = 0; place < 3; ++place) {
            rankingController->ListCarTurnRankingIndicator.push_back(
                RankingCell(ranking, fmt::format("Cell{0}", place + 1),
                            {270.0f, 84.0f + 88.0f * static_cast<float>(place)}, assets));
        }

        // The copy of the local player's HUD, laid out like the figure on the map.
        popup->localPlayerHud = BuildFigureCard<LocalPlayerController>(&root, "LocalPlayerHud", {270, 884},
                                                                       assets, FigureCardLayout::Bar);
    });
}

engine::Template EndGamePopupTemplate(GameAssets& assets) {
    return engine::Template(WidgetNames::EndGamePopup, [&assets](engine::GameObject& root) {
        PopupRoot(root);
        Card(&root, "Card", {270, 455}, {540, 500});
        Title(&root, "Final ranking", 170);
        auto* popup = root.AddComponent<EndGamePopup>();
        popup->roomReference = &assets.roomReference;
        popup->playerInfos = {PlayerRow(&root, "FirstRow", 300, assets, Seat::Hidden),
                              PlayerRow(&root, "SecondRow", 420, assets, Seat::Hidden),
                              PlayerRow(&root, "ThirdRow", 540, assets, Seat::Hidden)};
        Ui::InkText(&root, "Hint", "Touch the screen to go on", {270, 640}, {470, 40}, 22, true);

        // Every player's result screen, shown by the "Result" trigger: a screen of its own over the
        // ranking, which it replaces whole.
        engine::GameObject* result = Ui::Fill(&root, "ResultScreen");
        result->AddComponent<engine::Image>(engine::Resources::LoadSprite("Backgrounds/lobby"))
            ->raycastTarget = false;
        result->AddComponent<engine::CanvasGroup>();
        // The sole winner's celebration: confetti falling behind the trophy and the words.
        engine::GameObject* celebration = Ui::Fill(result, "Celebration");
        Ui::Picture(celebration, "Rays", "Winner/rays", {270, 330}, {540, 540});
        auto* rain = celebration->AddComponent<ConfettiRain>();
        rain->sheets = {
            Ui::Picture(celebration, "Confetti", "Winner/confetti", {270, 480}, {540, 960})->gameObject(),
            Ui::Picture(celebration, "ConfettiAbove", "Winner/confetti", {270, -480}, {540, 960})
                ->gameObject()};
        Ui::Picture(celebration, "Trophy", "Winner/trophy", {270, 330}, {256, 256});
        popup->celebration = celebration;
        // Everyone else: the place in a medal.
        engine::Image* medal =
            Ui::Picture(result, "PlaceBadge", "UI/timer_ring_back", {270, 330}, {220, 220});
        Ui::Text(medal->gameObject(), "Text", "", {110, 114}, {170, 110}, 80, true)->color = {45, 42, 62,
                                                                                              255};
        popup->placeBadge = medal->gameObject();
        // The words on a cream card under the trophy or the medal.
        Card(result, "Card", {270, 622}, {520, 210});
        engine::Label* title = Ui::InkText(result, "Title", "", {270, 566}, {460, 72}, 52, true);
        title->color = Ui::LockColour;
        title->shrinkToFit = true;
        popup->resultTitle = title;
        engine::Label* place = Ui::InkText(result, "Place", "", {270, 630}, {460, 40}, 28, true);
        place->shrinkToFit = true;
        popup->resultPlace = place;
        engine::Label* recap = Ui::InkText(result, "Recap", "", {270, 676}, {460, 36}, 22, true);
        recap->color = MutedInkColour;
        recap->shrinkToFit = true;
        popup->resultRecap = recap;
        popup->playAgainButton =
            Ui::ArtButton(result, WidgetNames::PlayAgainButton, "green", "PLAY AGAIN", {160, 800}, {250, 84});
        popup->lobbyButton =
            Ui::ArtButton(result, WidgetNames::ResultLobbyButton, "blue", "LOBBY", {400, 800}, {200, 84});
        result->SetActive(false);
    });
}

void BuildWaitPlayersScreen(engine::GameObject* canvas, GameAssets& assets) {
    engine::GameObject* object = Ui::Fill(canvas, WidgetNames::WaitPlayersScreen);
    object->AddComponent<engine::Canvas>();
    auto* screen = object->AddComponent<WaitPlayersScreen>();

    // The map stays visible under a dim that takes no press, so whatever the turn brings up on top (the
    // lock offer, a popup) still gets its touches.
    engine::GameObject* overlay = Ui::Fill(object, "WaitForPlayers");
    overlay->AddComponent<engine::Image>(engine::Color{8, 12, 22, 150})->raycastTarget = false;
    screen->waitForPlayersScreen = overlay;
    // The action popups' cream card, its title on the orange header.
    engine::GameObject* card = Card(overlay, "Card", {270, 470}, {460, 286});
    Ui::Picture(card, "Header", "UI/panel_header", {230, 40}, {460, 96});
    engine::Label* title =
        Ui::Text(card, "Title", "Waiting for the other players", {230, 44}, {410, 56}, 28, true);
    title->shrinkToFit = true;
    auto* status = overlay->AddComponent<WaitingPlayersStatus>();
    status->title = title;
    status->roomReference = &assets.roomReference;
    status->actingColour = Ui::AccentColour;
    status->doneColour = Ui::MutedTextColour;
    for (int i = 0; i < 3; ++i) {
        const float y = 126.0f + 56.0f * static_cast<float>(i);
        engine::GameObject* row =
            Ui::Panel(card, fmt::format("Player{0}", i + 1), {230, y}, {400, 48}, Ui::CardColour)
                ->gameObject();
        row->GetComponent<engine::Image>()->raycastTarget = false;
        engine::Label* name = LeftText(row, "Name", {135, 24}, {240, 36}, 22, true);
        name->shrinkToFit = true;
        engine::Label* state = Ui::Text(row, "Status", "", {332, 24}, {112, 36}, 20, true);
        state->shrinkToFit = true;
        status->rows.push_back({row, name, state});
    }
    overlay->SetActive(false);
}

} // namespace Korvadel
