// GameScene: building the match scene: the city map with its places, the turn display, the player
// figures and the anchors later parts attach to.
#include "game/scenes/GameScene.h"
#include "game/match/ReconnectingOverlay.h"

#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/LabelPulse.h"
#include "engine/Resources.h"
#include "game/auction/CountdownTimer.h"
#include "game/destinations/ActionPopupsController.h"
#include "game/destinations/ActionSelectionButton.h"
#include "game/destinations/BuyerGroupMapIndicator.h"
#include "game/destinations/BuyerMapIndicator.h"
#include "game/destinations/BuyerMapIndicatorCategoryBadge.h"
#include "game/destinations/LocationButton.h"
#include "game/match/GameController.h"
#include "game/match/HintBook.h"
#include "game/match/LobbyLoader.h"
#include "game/match/MatchRecap.h"
#include "game/match/PhaseClock.h"
#include "game/match/RefusalWatch.h"
#include "game/match/TurnDecisionTimer.h"
#include "game/match/TurnIndicator.h"
#include "game/players/LocalPlayerController.h"
#include "game/players/TurnDoings.h"
#include "game/protocol/GameEventListener.h"
#include "game/scenes/ActionPopupTemplates.h"
#include "game/scenes/AuctionGate.h"
#include "game/scenes/AuctionPopupTemplate.h"
#include "game/scenes/FigureCard.h"
#include "game/scenes/GameAssets.h"
#include "game/scenes/InventoryDrawer.h"
#include "game/scenes/LockPopupTemplates.h"
#include "game/scenes/MapPlaces.h"
#include "game/scenes/ReplayOverlay.h"
#include "game/scenes/SellPopupTemplate.h"
#include "game/scenes/SoundSettings.h"
#include "game/scenes/SpecialistTemplates.h"
#include "game/scenes/StallPopupTemplate.h"
#include "game/scenes/Ui.h"
#include "game/scenes/WidgetNames.h"

#include <fmt/format.h>
#include <string>

namespace Korvadel {

using Scripts::NotificationSystem::GameEventListener;

namespace {

constexpr engine::Color InkColour{45, 42, 62, 255};      // the art's outline plum
constexpr engine::Color RefusalColour{229, 83, 75, 255}; // the art's red
// How far a refusal message floats up from where it rests (the layout is y down).
constexpr float RefusalRise = -40.0f;

// --- The city map ----------------------------------------------------------------------------------

// One place: its picture is the destination button; the gas-cost badge (with the number) and the
// free badge sit at its lower right corner, and its refusal message rests over its roof in the
// messages layer (drawn above the figures).
LocationButton* BuildPlace(engine::GameObject* map, engine::GameObject* messages, const MapPlace& place,
                           GameController* controller, GameAssets& assets) {
    engine::GameObject* object = Ui::Box(map, std::string(place.objectName), place.centre, PlaceSize);
    auto* picture =
        object->AddComponent<engine::Image>(engine::Resources::LoadSprite(std::string(place.sprite)));
    auto* button = object->AddComponent<engine::Button>();
    button->targetGraphic = picture;
    button->colors.disabled = {150, 150, 160, 255}; // a place out of reach is greyed, not see-through

    auto* location = object->AddComponent<LocationButton>();
    location->actionButton = button;
    location->roomReference = &assets.roomReference;
    location->gameController = controller;
    location->location = std::string(place.location);
    location->goCost = place.goCost;
    location->stayCost = place.stayCost;

    const engine::Vec2 badgeCentre{PlaceSize.x / 2 + place.badgeOffset.x,
                                   PlaceSize.y / 2 + place.badgeOffset.y};
    engine::Image* gasCost =
        Ui::Picture(object, "GasCostBadge", "Map/badge_gas_cost", badgeCentre, BadgeSize);
    // The number goes right of the drop (x 36..66 of the badge).
    engine::Label* number = Ui::Text(gasCost->gameObject(), "Cost", "", {51, 23}, {30, 36}, 24, true);
    number->color = InkColour;
    location->gasCost = gasCost->gameObject();
    location->gasCostText = number;
    location->freeCost =
        Ui::Picture(object, "FreeBadge", "Map/badge_free", badgeCentre, BadgeSize)->gameObject();
    location->freeCost->SetActive(false);

    // The message rests at (0, 0) of its anchor, as the refusal animation expects.
    const engine::Vec2 messageSize{176, 30};
    engine::GameObject* anchor = Ui::Box(messages, "Refusal_" + std::string(place.location),
                                         {place.centre.x, place.centre.y - 58}, messageSize);
    // A red tag under the words, on the same object, so it floats with them and reads on any roof.
    engine::GameObject* tag = Ui::Box(anchor, "Message", {messageSize.x / 2, messageSize.y / 2}, messageSize);
    tag->AddComponent<engine::Image>(RefusalColour)->raycastTarget = false;
    // A free place is refused only outside the decision phase: then gas is not the reason.
    const bool free = place.goCost == 0 && place.stayCost == 0;
    auto* message = tag->AddComponent<engine::Label>(free ? "NOT NOW" : "NOT ENOUGH GAS");
    message->fontSize = 17;
    message->bold = true;
    message->color = Ui::TextColour;
    tag->SetActive(false);
    location->notEnoighGasFeedback = message;
    location->notEnoughtGasFeedbackTranslation = RefusalRise;
    return location;
}

// The places, then (drawn over them) the figures' layer with a standing spot per place and one at the
// crossroads, the buyer and specialist indicator anchors, and the refusal messages on top.
//   Map/Place_<LOCATION>             LocationButton, Button, Image; GasCostBadge/Cost, FreeBadge
//   MapFigures/Spot_<LOCATION>       where a figure stands at a place (feet at the spot's bottom)
//   MapFigures/Spot_Crossroads       the middle of the map
//   BuyerIndicatorAnchor             over the buyers' shop (the buyer portraits go in it)
//   SpecialistIndicatorAnchor        over the specialist's workshop
//   MapMessages/Refusal_<LOCATION>/Message   the refusal message of each place
void BuildCityMap(engine::GameObject* canvas, GameController* controller, GameAssets& assets) {
    engine::GameObject* map = Ui::Fill(canvas, "Map");
    engine::GameObject* figures = Ui::Fill(canvas, "MapFigures");
    engine::GameObject* indicators = Ui::Fill(canvas, "MapIndicators");
    engine::GameObject* messages = Ui::Fill(canvas, "MapMessages");
    for (const MapPlace& place : MapPlaces) {
        LocationButton* button = BuildPlace(map, messages, place, controller, assets);
        if (place.location == "AUCTION") {
            AttachAuctionGate(button, assets);
        }
        // Left of the plaza's middle, clear of the badge: a 72 x 112 figure fits with its feet at
        // the plaza's lower edge.
        Ui::Box(figures, "Spot_" + std::string(place.location), {place.centre.x - 60, place.centre.y + 22},
                {72, 112});
    }
    Ui::Box(figures, "Spot_Crossroads", {270, 400}, {72, 112});
    for (const MapPlace& place : MapPlaces) {
        if (place.location == "BUYER") {
            Ui::Box(indicators, "BuyerIndicatorAnchor", place.centre, PlaceSize);
        } else if (place.location == "SPECIALIST") {
            BuildSpecialistIndicator(
                Ui::Box(indicators, "SpecialistIndicatorAnchor", place.centre, PlaceSize), assets);
        }
    }
}

// --- The turn display: the turn number on the left, the phase timer on the right -------------------

// A hint for a player who taps the turn panel while still to choose: tap a place.
engine::GameObject* BuildDestinationHint(engine::GameObject* canvas) {
    engine::GameObject* hint = Ui::Fill(canvas, "DestinationHint");
    hint->AddComponent<engine::Image>(Ui::DimColour);
    engine::GameObject* panel =
        Ui::Picture(hint, "Panel", "UI/panel_small", {270, 480}, {440, 260})->gameObject();
    engine::Label* text =
        Ui::Text(panel, "Text", "Tap a place on the map to go there. The badge shows the gas the trip takes.",
                 {220, 100}, {380, 120}, 24, true);
    text->wrap = true;
    text->color = InkColour;
    Ui::MakeButton(panel, "DestinationHintOkButton", "OK", {220, 205}, {160, 56},
                   [hint] { hint->SetActive(false); });
    hint->SetActive(false);
    return hint;
}

void BuildTurnDisplay(engine::GameObject* canvas, GameAssets& assets) {
    // A strip above the opponents' cards: "TURN" and the number side by side, the timer at the right.
    engine::Image* turnPanel = Ui::Panel(canvas, "TurnPanel", {66, 32}, {120, 52});
    Ui::Caption(turnPanel->gameObject(), "TurnCaption", "TURN", {40, 26}, {70, 20});
    engine::Label* number = Ui::Text(turnPanel->gameObject(), "TurnNumber", "", {94, 26}, {48, 44}, 34, true);
    number->gameObject()->AddComponent<engine::LabelPulse>()->riseColor = Ui::AccentColour; // a new turn pops
    number->color = Ui::AccentColour;
    auto* indicator = number->gameObject()->AddComponent<TurnIndicator>();
    indicator->roomReference = &assets.roomReference;
    indicator->text = number;

    engine::GameObject* timer =
        Ui::Picture(canvas, "DecisionTimer", "UI/timer_ring_back", {442, 31}, {56, 56})->gameObject();
    engine::Image* fill = Ui::Picture(timer, "Fill", "UI/timer_ring_fill", {28, 28}, {56, 56});
    fill->fillMethod = engine::FillMethod::Radial360;
    fill->fillOrigin = 2; // from the top, clockwise
    fill->fillAmount = 0.0f;
    // The seconds left in the ring, red and pulsing in the last three.
    engine::Label* seconds = Ui::Text(timer, "Seconds", "", {28, 29}, {44, 32}, 24, true);
    seconds->shrinkToFit = true;
    seconds->color = InkColour; // on the ring's cream face
    auto* countdown = seconds->gameObject()->AddComponent<CountdownTimer>();
    countdown->timerText = seconds;
    countdown->lastSecondsColour = Ui::LockColour;
    seconds->gameObject()->SetActive(false);
    auto* decisionTimer = timer->AddComponent<TurnDecisionTimer>();
    decisionTimer->roomRef = &assets.roomReference;
    decisionTimer->timerImage = fill;
    decisionTimer->countdown = countdown;

    engine::GameObject* hint = BuildDestinationHint(canvas);
    auto* selection = turnPanel->gameObject()->AddComponent<ActionSelectionButton>();
    selection->popup = hint;
    selection->RoomReference = &assets.roomReference;
    turnPanel->gameObject()->AddComponent<engine::Button>()->onClick.AddListener(
        [selection] { selection->OpenPopup(); });
}

// --- The buyers and the player figures --------------------------------------------------------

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
    BuildInventoryDrawer(controller->localPlayer, assets);
}

// The first match's hints: a frame around the widget concerned and a bubble beside it, on the action
// popups' cream with their buttons, its pointer turned to the widget.
void BuildHints(engine::GameObject* canvas, GameAssets& assets) {
    engine::GameObject* layer = Ui::Fill(canvas, "HintLayer");
    auto* book = layer->AddComponent<HintBook>();
    book->roomReference = &assets.roomReference;
    engine::Image* frame = Ui::Picture(layer, "HintFrame", "Cells/cell_markable", {270, 480}, {120, 150});
    frame->raycastTarget = false;
    book->frame = frame->gameObject();
    engine::Image* bubble =
        Ui::Picture(layer, WidgetNames::HintBubble, "UI/hint_bubble", {270, 480}, {500, 132});
    bubble->raycastTarget = true; // what lies under the bubble is not pressed through it
    engine::Label* text = Ui::InkText(bubble->gameObject(), "Text", "", {250, 38}, {456, 58}, 20, true);
    text->wrap = true;
    text->shrinkToFit = true;
    book->text = text;
    book->bubble = bubble->gameObject();
    // Placed by the book on the edge facing the widget.
    book->pointerUp =
        Ui::Picture(bubble->gameObject(), "PointerUp", "UI/hint_pointer_up", {250, -9}, {36, 20});
    book->pointerDown =
        Ui::Picture(bubble->gameObject(), "PointerDown", "UI/hint_pointer_down", {250, 141}, {36, 20});
    for (engine::Image* pointer : {book->pointerUp, book->pointerDown}) {
        pointer->raycastTarget = false;
    }
    book->skipButton = Ui::MakeButton(bubble->gameObject(), WidgetNames::HintSkipButton, "SKIP HINTS",
                                      {130, 99}, {190, 48}, nullptr, 21, "blue");
    book->gotItButton = Ui::MakeButton(bubble->gameObject(), WidgetNames::HintGotItButton, "GOT IT",
                                       {370, 99}, {190, 48}, nullptr, 21, "green");
}

// The gear in the top right corner, under `buttonLayer` (over the map, under the action popups, whose
// backdrop dims it and takes its presses), and the settings popup it opens, over everything.
void BuildMapSettings(engine::GameObject* canvas, engine::GameObject* buttonLayer, GameAssets& assets) {
    BuildSettings(canvas, buttonLayer, {506, 31}, assets); // right of the phase timer, above the cards
}

// "Reconnecting..." while the seat of the running match is being taken back.
void BuildReconnectingOverlay(engine::GameObject* canvas, GameAssets& assets) {
    engine::GameObject* holder = Ui::Fill(canvas, "ReconnectingLayer");
    auto* component = holder->AddComponent<ReconnectingOverlay>();
    component->roomReference = &assets.roomReference;
    engine::GameObject* overlay = Ui::PopupRoot(holder, "ReconnectingOverlay");
    engine::GameObject* card = Ui::CardPanel(overlay, "Card", {270, 470}, {440, 220}, "Reconnecting...");
    engine::Label* countdown = Ui::InkText(card, "Countdown", "", {220, 150}, {400, 32}, 22, true);
    component->overlay = overlay;
    component->countdown = countdown;
}

} // namespace

void BuildGameScene(GameAssets& assets) {
    engine::GameObject* canvas = engine::GameObject::Create("GameSceneCanvas");
    canvas->transform.Stretch();
    auto* background = canvas->AddComponent<engine::Image>(engine::Resources::LoadSprite("Backgrounds/game"));
    background->raycastTarget = false;
    auto* animator = canvas->AddComponent<engine::Animator>();
    canvas->AddComponent<LobbyLoader>();
    auto* phaseClock = canvas->AddComponent<PhaseClock>();
    phaseClock->roomReference = &assets.roomReference;
    canvas->AddComponent<RefusalWatch>()->roomReference = &assets.roomReference;
    canvas->AddComponent<MatchRecap>()->roomReference = &assets.roomReference;
    canvas->AddComponent<TurnDoings>()->roomReference = &assets.roomReference;

    auto* controller = canvas->AddComponent<GameController>();
    controller->roomRef = &assets.roomReference;
    controller->phaseClock = phaseClock;
    controller->soundReference = &assets.soundReference;
    controller->gameSceneCanvas = canvas;
    controller->gameSceneAnimator = animator;
    controller->matchmakingPopupTemplate = MatchmakingPopupTemplate(assets);
    controller->turnEndPopupTemplate = TurnEndPopupTemplate(assets);
    controller->endGamePopupTemplate = EndGamePopupTemplate(assets);
    controller->lobbyNotice = &assets.lobbyNotice;

    canvas->AddComponent<GameEventListener>(&assets.enterLoadingState)->Response.AddListener([controller] {
        controller->onGameStateLoading();
    });
    canvas->AddComponent<GameEventListener>(&assets.enterPlayingState)->Response.AddListener([controller] {
        controller->onGameStatePlaying();
    });

    // Drawn in this order; the popups come later under the same canvas, so they cover all of it.
    BuildCityMap(canvas, controller, assets);
    BuildBuyerIndicators(canvas, assets, controller);
    BuildFigures(canvas, assets, controller);
    BuildTurnDisplay(canvas, assets);

    BuildWaitPlayersScreen(canvas, assets);
    engine::GameObject* settingsButtonLayer = Ui::Fill(canvas, "SettingsButtonLayer");

    // The action popups are created under their controller, over the map and the waiting overlay;
    // the discard view comes above them, as the dumpster popup hands over to it.
    auto* popups = Ui::Fill(canvas, WidgetNames::ActionPopups)->AddComponent<ActionPopupsController>();
    popups->RoomReference = &assets.roomReference;
    popups->actionDumpsterPopup = DumpsterPopupTemplate(assets);
    popups->actionSpecialistPopup = SpecialistPopupTemplate(assets);
    popups->actionBuyerPopup = SellPopupTemplate(assets);
    popups->actionGasPopup = GasStationPopupTemplate(assets);
    popups->lockedPopup = BlockedPopupTemplate(assets);
    controller->popupsController = popups;
    popups->actionAuctionPopup = AuctionPopupTemplate(assets);
    BuildAuctionSliderGroup(canvas, controller->localPlayer, assets); // over the auction screen
    BuildDiscardInterface(canvas, assets, controller->buyerGroupMapIndicator);

    engine::GameObject* blockGroup = Ui::Fill(canvas, "BlockGroup");
    blockGroup->SetActive(false);
    controller->blockGroup = blockGroup;
    BuildLockRound(blockGroup, assets);
    // The places' refusal messages come over the waiting overlay, the action popups and the lock round:
    // a command refused as too late, or not taken by the server, says so while they are up (the
    // settings popup and the popups created later still cover them).
    if (engine::GameObject* messages = canvas->Find("MapMessages")) {
        messages->SetAsLastSibling();
    }

    BuildHints(canvas, assets); // over the popups, under the settings
    BuildMapSettings(canvas, settingsButtonLayer, assets);
    BuildStallPopup(canvas, assets); // over every other popup of the match
    BuildReconnectingOverlay(
        canvas, assets);        // over every popup, the stall popup too: nothing can be pressed meanwhile
    BuildReplayOverlay(assets); // after the canvas: over the scene and every popup created under it
}

} // namespace Korvadel
