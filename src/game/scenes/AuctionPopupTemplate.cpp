// AuctionPopupTemplate: layout of the auction screen and of the HUD's bid controls.
#include "game/scenes/AuctionPopupTemplate.h"

#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/Button.h"
#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Popup.h"
#include "engine/Resources.h"
#include "engine/Slider.h"
#include "game/auction/AuctionScreenController.h"
#include "game/auction/AuctionSliderGroup.h"
#include "game/auction/PlayerBidFeedback.h"
#include "game/inventory/ItemCellButton.h"
#include "game/players/LocalPlayerController.h"
#include "game/scenes/CountdownRing.h"
#include "game/scenes/GameAssets.h"
#include "game/scenes/ItemCellTemplate.h"
#include "game/scenes/Ui.h"
#include "game/scenes/WidgetNames.h"

#include <fmt/format.h>
#include <memory>
#include <string>

namespace Korvadel {

namespace {

constexpr engine::Color InkColour{45, 42, 62, 255};    // the art's outline plum, for words on cream
constexpr engine::Color RedColour{229, 83, 75, 255};   // the art's red
constexpr engine::Color RowColour{251, 233, 198, 255}; // the art's paper, a shade under the cream panel
constexpr float ScreenHeight = 884.0f;                 // the screen ends where the local player's bar begins
constexpr int LotCells = 5;                            // the server's lots hold five items
constexpr int BidRows = 3;                             // a room seats three players

// A button drawn with the game's button art ("green", "red"), its caption in white.
engine::Button* ArtButton(engine::GameObject* parent, const std::string& name, const std::string& colour,
                          engine::Vec2 position, engine::Vec2 size) {
    engine::Image* image = Ui::Picture(parent, name, "UI/button_" + colour + "_normal", position, size);
    image->raycastTarget = true;
    auto* button = image->gameObject()->AddComponent<engine::Button>();
    button->targetGraphic = image;
    button->colors.disabled = {150, 150, 160, 255}; // greyed, not see-through
    return button;
}

engine::Label* Ink(engine::GameObject* parent, const std::string& name, const std::string& text,
                   engine::Vec2 position, engine::Vec2 size, float fontSize, bool bold = true) {
    engine::Label* label = Ui::Text(parent, name, text, position, size, fontSize, bold);
    label->color = InkColour;
    label->shrinkToFit = true;
    return label;
}

// An item cell from the template, centred at `position` and scaled by `scale` (the holder is scaled, not
// the cell: the cell's own animations scale it from 1).
ItemCellButton* Cell(engine::GameObject* parent, const std::string& name, engine::Vec2 position, float scale,
                     GameAssets& assets) {
    engine::GameObject* holder = Ui::Box(parent, name, position, {120, 150});
    holder->transform.localScale = {scale, scale};
    engine::GameObject* cell = engine::Instantiate(ItemCellTemplate(assets), holder);
    cell->transform.Place({0.5f, 0.5f}, {0, 0}, {120, 150});
    auto* button = cell->GetComponent<ItemCellButton>();
    // Five to a row leave no room beside a cell: a long name is set smaller until it fits its own.
    if (button->itemNameIndicator != nullptr) {
        button->itemNameIndicator->shrinkToFit = true;
    }
    return button;
}

std::shared_ptr<const engine::AnimatorController> ScreenAnimations() {
    static const auto controller = [] {
        auto c = std::make_shared<engine::AnimatorController>();
        c->Trigger("Show", engine::AnimationClip().ScalePop("Panel", 1.04f, 0.3f))
            .Trigger("Bid", engine::AnimationClip().ScalePop("Panel/Bids", 1.05f, 0.25f))
            .Trigger("DrawAuction", engine::AnimationClip()
                                        .Show("Panel/DrawBanner")
                                        .ScalePop("Panel/DrawBanner", 1.12f, 0.3f)
                                        .Wait(1.2f)
                                        .Hide("Panel/DrawBanner"))
            .Trigger("WinStorage", engine::AnimationClip()
                                       .Hide("Panel/Bids")
                                       .Show("Panel/WinScreen")
                                       .ScalePop("Panel/WinScreen", 1.08f, 0.35f)
                                       .Join()
                                       .ScalePop("Panel/WinScreen/Stamp", 1.25f, 0.5f))
            .Trigger("Exit", engine::AnimationClip().Fade("", 0.0f, 0.3f));
        return c;
    }();
    return controller;
}

PlayerBidFeedback* BidRow(engine::GameObject* parent, int k, GameAssets& assets) {
    engine::GameObject* row = Ui::Panel(parent, fmt::format("Row{0}", k),
                                        {230, 30.0f + 62.0f * static_cast<float>(k)}, {460, 56}, RowColour)
                                  ->gameObject();
    row->GetComponent<engine::Image>()->raycastTarget = false;
    auto* bid = row->AddComponent<PlayerBidFeedback>();
    bid->roomReference = &assets.roomReference;
    bid->avatarList = &assets.avatarList;
    bid->playerAvatar =
        Ui::Picture(row, "Avatar", assets.avatarList.GetAvatar(0).avatarImage, {34, 28}, {46, 46});
    bid->playerName = Ink(row, "Name", "", {170, 28}, {200, 32}, 22);
    bid->playerName->alignment = platform::TextAlign::Left;
    engine::GameObject* amount = Ui::Box(row, "Amount", {380, 28}, {150, 44});
    Ui::Picture(amount, "Paddle", "Auction/paddle", {18, 22}, {27, 36});
    bid->bidAmount = Ink(amount, "Text", "", {92, 22}, {104, 36}, 24);
    bid->bidAmount->color = RedColour;
    bid->bidAmountGroup = amount;
    // What a hidden bid shows: the amount group is hidden with it, so the row says it in its own place.
    engine::Label* secret = Ink(row, "Secret", "bidding...", {380, 28}, {150, 32}, 18, false);
    secret->color = {120, 112, 132, 255};
    bid->secretBidGroup = secret->gameObject();
    row->SetActive(false);
    return bid;
}

} // namespace

engine::Template AuctionPopupTemplate(GameAssets& assets) {
    return engine::Template(WidgetNames::AuctionPopup, [&assets](engine::GameObject& root) {
        Ui::MakePopupRoot(root, Ui::BackdropColour);
        // From the top of the screen down to the local player's bar, which stays in sight.
        root.transform.anchorMin = {0.0f, 0.0f};
        root.transform.anchorMax = {1.0f, 0.0f};
        root.transform.pivot = {0.5f, 0.0f};
        root.transform.anchoredPosition = {0.0f, 0.0f};
        root.transform.sizeDelta = {0.0f, ScreenHeight};
        root.AddComponent<engine::CanvasGroup>();
        auto* animator = root.AddComponent<engine::Animator>();
        animator->controller = ScreenAnimations();
        auto* screen = root.AddComponent<AuctionScreenController>();
        screen->animator = animator;
        screen->roomReference = &assets.roomReference;
        screen->soundReference = &assets.soundReference;

        // The panel sits under the map's settings button and ends above the HUD's bid controls (from
        // y 704 of the screen).
        engine::GameObject* panel =
            Ui::Picture(&root, "Panel", "UI/panel_large", {270, 386}, {520, 636})->gameObject();
        engine::Image* header = Ui::Picture(panel, "Header", "UI/panel_header", {260, 40}, {520, 96});
        Ui::Picture(header->gameObject(), "Gavel", "Auction/gavel", {84, 44}, {48, 48});
        engine::Label* title =
            Ui::Text(header->gameObject(), "Title", "AUCTION", {260, 44}, {300, 56}, 34, true);
        title->shrinkToFit = true;

        // The money at the start, and the bidding time left.
        engine::GameObject* money = Ui::Box(panel, "Money", {120, 118}, {200, 44});
        Ui::Picture(money, "Icon", "Icons/money", {22, 22}, {36, 36});
        Ink(money, "Caption", "YOUR MONEY", {112, 10}, {130, 18}, 14)->color = {120, 112, 132, 255};
        screen->moneyIndicator = Ink(money, "Text", "", {112, 32}, {130, 26}, 24);
        screen->countdownTimer = BuildCountdownRing(panel, {452, 118}, 64);

        // The lot, five cells in a row; which of them hold the hidden items changes every auction.
        const int hidden = assets.roomReference.ServerGameConfig.gameParameters.auctionHiddenItemsAmount;
        screen->lotCaption = Ink(panel, "LotCaption",
                                 hidden > 0 ? fmt::format("THE LOT  -  {0} ITEMS HIDDEN", hidden) : "THE LOT",
                                 {260, 162}, {400, 24}, 17);
        engine::GameObject* lot = Ui::Box(panel, "Lot", {260, 244}, {500, 124});
        for (int k = 0; k < LotCells; ++k) {
            screen->auctionItems.push_back(Cell(lot, fmt::format("Item{0}", k),
                                                {50.0f + 100.0f * static_cast<float>(k), 62}, 0.8f, assets));
        }

        // The round's minimum bid.
        engine::GameObject* minimum = Ui::Box(panel, "MinimumBid", {260, 328}, {360, 40});
        Ink(minimum, "Caption", "MINIMUM BID", {110, 20}, {200, 28}, 20);
        engine::Label* minimumValue = Ink(minimum, "Value", "", {270, 20}, {120, 36}, 30);
        minimumValue->color = RedColour;
        screen->minimumBidText = minimumValue;

        // The bids: secret while the round runs, shown once it ends.
        engine::GameObject* bids = Ui::Box(panel, "Bids", {260, 446}, {460, 180});
        for (int k = 0; k < BidRows; ++k) {
            screen->playerBidFeedback.push_back(BidRow(bids, k, assets));
        }
        engine::Label* waiting =
            Ink(panel, "WaitingText", "Waiting for the other bids...", {260, 574}, {440, 30}, 20, false);
        waiting->gameObject()->SetActive(false);
        screen->waitingForBidsText = waiting;
        engine::Label* result = Ink(panel, "ResultText", "", {260, 574}, {440, 34}, 24);
        result->gameObject()->SetActive(false);
        screen->resultText = result;

        // A draw: one more round among the tied bidders.
        engine::Image* draw = Ui::Panel(panel, "DrawBanner", {260, 574}, {460, 56}, RedColour);
        draw->raycastTarget = false;
        Ui::Text(draw->gameObject(), "Text", "DRAW! ONE MORE ROUND", {230, 28}, {420, 44}, 28, true)
            ->shrinkToFit = true;
        draw->gameObject()->SetActive(false);

        // The win card over the bids: the lot above it is the player's now.
        engine::GameObject* win =
            Ui::Picture(panel, "WinScreen", "UI/card", {260, 454}, {460, 186})->gameObject();
        Ui::Picture(win, "Stamp", "Auction/sold_stamp", {120, 93}, {176, 88});
        Ink(win, "Caption", "THE LOT IS YOURS", {330, 52}, {220, 28}, 20);
        Ink(win, "PaidCaption", "YOU PAID", {330, 92}, {200, 22}, 16)->color = {120, 112, 132, 255};
        engine::Label* paid = Ink(win, "Paid", "", {330, 130}, {200, 48}, 40);
        paid->color = RedColour;
        screen->valuePayedByWinner = paid;
        win->SetActive(false);
        root.SetActive(false);
    });
}

AuctionSliderGroup* BuildAuctionSliderGroup(engine::GameObject* canvas, LocalPlayerController* localPlayer,
                                            GameAssets& /*assets*/) {
    engine::Image* back =
        Ui::Picture(canvas, WidgetNames::AuctionSliderGroup, "UI/drawer", {270, 794}, {540, 180});
    back->raycastTarget = true; // the group takes its presses: nothing behind it is pressed through it
    engine::GameObject* object = back->gameObject();
    auto* group = object->AddComponent<AuctionSliderGroup>();

    // The slider between its two bounds.
    group->MinBidText = Ink(object, "MinBidText", "", {64, 58}, {96, 30}, 20);
    group->MaxBidText = Ink(object, "MaxBidText", "", {476, 58}, {96, 30}, 20);
    engine::GameObject* root = Ui::Box(object, WidgetNames::AuctionBidSlider, {270, 58}, {300, 48});
    auto* slider = root->AddComponent<engine::Slider>();
    engine::GameObject* track = engine::GameObject::Create("Background", root);
    track->transform.anchorMin = {0.0f, 0.5f};
    track->transform.anchorMax = {1.0f, 0.5f};
    track->transform.sizeDelta = {0, 20};
    track->AddComponent<engine::Image>(engine::Resources::LoadSprite("UI/slider_track"))->raycastTarget =
        false;
    engine::GameObject* fillArea = engine::GameObject::Create("FillArea", root);
    fillArea->transform = track->transform;
    engine::GameObject* fill = engine::GameObject::Create("Fill", fillArea);
    fill->transform.anchorMin = {0.0f, 0.0f};
    fill->transform.anchorMax = {0.0f, 1.0f};
    fill->transform.sizeDelta = {0, 0};
    fill->AddComponent<engine::Image>(engine::Resources::LoadSprite("UI/slider_fill"))->raycastTarget = false;
    engine::GameObject* handleArea = engine::GameObject::Create("HandleArea", root);
    handleArea->transform.Stretch();
    engine::GameObject* handle = engine::GameObject::Create("Handle", handleArea);
    handle->transform.anchorMin = handle->transform.anchorMax = {0.0f, 0.5f};
    handle->transform.sizeDelta = {40, 40};
    handle->AddComponent<engine::Image>(engine::Resources::LoadSprite("UI/slider_knob"))->raycastTarget =
        false;
    slider->fillRect = fill;
    slider->handleRect = handle;
    slider->targetGraphic = handle->GetComponent<engine::Image>();
    slider->SetWholeNumbers(true);
    group->BidSlider = slider;
    // A lone bidder has no one to outbid: the minimum takes the lot, and the sheet says so.
    engine::Label* alone =
        Ink(object, "AloneText", "You are the only bidder: bid the minimum and the lot is yours", {270, 58},
            {480, 56}, 20);
    alone->wrap = true;
    alone->gameObject()->SetActive(false);
    group->AloneText = alone;

    engine::Button* pass = ArtButton(object, WidgetNames::AuctionPassButton, "red", {142, 130}, {200, 72});
    Ui::Text(pass->gameObject(), "Caption", "PASS", {100, 32}, {160, 48}, 28, true);
    group->PassButton = pass;
    engine::Button* bid = ArtButton(object, WidgetNames::AuctionBidButton, "green", {384, 130}, {260, 72});
    Ui::Picture(bid->gameObject(), "Paddle", "Auction/paddle", {40, 34}, {30, 40});
    Ui::Text(bid->gameObject(), "Caption", "BID", {96, 32}, {60, 40}, 22, true);
    engine::Label* amount = Ui::Text(bid->gameObject(), "Amount", "", {184, 32}, {116, 44}, 30, true);
    amount->shrinkToFit = true;
    group->BidButtonText = amount;
    group->BidButton = bid;
    // Drawn over the auction screen, the controls are the top popup while they show: Return bids,
    // Escape passes. They come and go with the bar's poses, at once (the screen under them fades).
    auto* keys = object->AddComponent<engine::Popup>();
    keys->openSeconds = 0.0f;
    keys->closeSeconds = 0.0f;
    Ui::PopupKeys(*object, bid, pass);
    object->SetActive(false);

    if (localPlayer != nullptr) {
        localPlayer->auctionSliderGroup = group;
        engine::Animator* animator = localPlayer->animator;
        if (animator != nullptr) {
            // The bar's own clips, plus the group's: shown by "Show_Auction_Sliders", hidden again by
            // every pose trigger, which is how the HUD returns to the current action state.
            auto clips = animator->controller != nullptr
                             ? std::make_shared<engine::AnimatorController>(*animator->controller)
                             : std::make_shared<engine::AnimatorController>();
            const auto setGroup = [](bool shown) {
                return [shown](engine::GameObject& bar) {
                    auto* figure = bar.GetComponent<LocalPlayerController>();
                    if (AuctionSliderGroup* sliders =
                            figure != nullptr ? figure->GetAuctionSliderGroup() : nullptr) {
                        sliders->gameObject()->SetActive(shown);
                    }
                };
            };
            clips->Trigger("Show_Auction_Sliders", engine::AnimationClip().Call(setGroup(true)));
            for (const char* pose : {"Set_Default", "Set_Running", "Set_Dumpster", "Set_Gas_Station",
                                     "Set_Expert", "Set_Pawn", "Set_Auction"}) {
                engine::AnimationClip clip;
                if (const engine::AnimationClip* own =
                        clips->FindTrigger(engine::Animator::StringToHash(pose))) {
                    clip = *own;
                }
                clip.Call(setGroup(false));
                clips->Trigger(pose, std::move(clip));
            }
            animator->controller = clips;
        }
    }
    return group;
}

} // namespace Korvadel
