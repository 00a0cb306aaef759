// ActionPopupTemplates: layout of the dumpster popup and the discard view.
#include "game/scenes/ActionPopupTemplates.h"

#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Resources.h"
#include "game/auction/DiscardInterface.h"
#include "game/destinations/DumpsterPopup.h"
#include "game/inventory/ItemCellButton.h"
#include "game/inventory/ItemCellsGroup.h"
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

constexpr engine::Color InkColour{45, 42, 62, 255}; // the art's outline plum, for words on cream

// An item cell from the template, centred at `position` and scaled by `scale`.
ItemCellButton* Cell(engine::GameObject* parent, const std::string& name, engine::Vec2 position, float scale,
                     GameAssets& assets) {
    // The holder is scaled, not the cell: the cell's own animations scale it from 1.
    engine::GameObject* holder = Ui::Box(parent, name, position, {120, 150});
    holder->transform.localScale = {scale, scale};
    engine::GameObject* cell = engine::Instantiate(ItemCellTemplate(assets), holder);
    cell->transform.Place({0.5f, 0.5f}, {0, 0}, {120, 150});
    return cell->GetComponent<ItemCellButton>();
}

std::shared_ptr<const engine::AnimatorController> PopupAnimations() {
    static const auto controller = [] {
        auto c = std::make_shared<engine::AnimatorController>();
        c->Trigger("Show", engine::AnimationClip().ScalePop("Panel", 1.06f, 0.3f));
        return c;
    }();
    return controller;
}

} // namespace

engine::Template DumpsterPopupTemplate(GameAssets& assets) {
    return engine::Template(WidgetNames::DumpsterPopup, [&assets](engine::GameObject& root) {
        Ui::MakePopupRoot(root);
        auto* animator = root.AddComponent<engine::Animator>();
        animator->controller = PopupAnimations();
        auto* popup = root.AddComponent<DumpsterPopup>();
        popup->roomReference = &assets.roomReference;
        popup->soundReference = &assets.soundReference;
        popup->animator = animator;

        engine::GameObject* panel =
            Ui::Picture(&root, "Panel", "UI/panel_medium", {270, 470}, {500, 480})->gameObject();
        Ui::PanelHeader(panel, "DUMPSTER FIND", 500);
        engine::Label* line =
            Ui::Text(panel, "Text", "You dug this out of the dumpster!", {250, 122}, {440, 36}, 24, true);
        line->color = InkColour;
        popup->newItem = Cell(panel, "NewItem", {250, 268}, 1.3f, assets);

        // The action's time left, beside the find.
        popup->timer = BuildCountdownRing(panel, {410, 268}, 72);

        engine::Button* confirm = Ui::ArtButton(panel, WidgetNames::DumpsterConfirmButton, "green", "COLLECT",
                                                {250, 420}, {240, 80});
        confirm->onClick.AddListener([popup] { popup->OnConfirmButton(); });
        confirm->gameObject()->SetActive(false); // shown once the popup has its item
        popup->confirmButton = confirm;
        Ui::PopupKeys(root, confirm); // the item cell is a button too
        root.SetActive(false);
    });
}

void BuildDiscardInterface(engine::GameObject* canvas, GameAssets& assets, BuyerGroupMapIndicator* buyers) {
    static const auto animations = [] {
        auto c = std::make_shared<engine::AnimatorController>();
        c->Trigger("Discard_Dumpster", engine::AnimationClip()
                                           .Show("DiscardView")
                                           .Show("DiscardView/Panel/DumpsterItem")
                                           .Hide("DiscardView/Panel/AuctionItems")
                                           .ScalePop("DiscardView/Panel", 1.04f, 0.3f))
            .Trigger("Discard_Auction", engine::AnimationClip()
                                            .Show("DiscardView")
                                            .Hide("DiscardView/Panel/DumpsterItem")
                                            .Show("DiscardView/Panel/AuctionItems")
                                            .ScalePop("DiscardView/Panel", 1.04f, 0.3f))
            .Trigger("Discard_Close", engine::AnimationClip().Hide("DiscardView"));
        return c;
    }();
    engine::GameObject* holder = Ui::Fill(canvas, "DiscardInterface");
    auto* animator = holder->AddComponent<engine::Animator>();
    animator->controller = animations;
    auto* discard = holder->AddComponent<DiscardInterface>();
    discard->roomReference = &assets.roomReference;
    discard->bottomHudAnimator = animator;
    discard->buyerGroupMapIndicator = buyers;

    engine::GameObject* view = Ui::Fill(holder, WidgetNames::DiscardView);
    Ui::MakePopupRoot(*view);

    // The upper panel: what to do, how many are left to mark, the new items.
    engine::GameObject* panel =
        Ui::Picture(view, "Panel", "UI/panel_medium", {270, 318}, {500, 480})->gameObject();
    Ui::PanelHeader(panel, "TOO MANY ITEMS", 500);
    engine::Label* line = Ui::Text(panel, "Text", "Your bag is over the limit. Tap the items to throw away.",
                                   {250, 124}, {440, 56}, 22, true);
    line->wrap = true;
    line->color = InkColour;
    engine::Label* caption = Ui::Text(panel, "LeftCaption", "TO DISCARD", {118, 188}, {180, 28}, 20, true);
    caption->color = InkColour;
    engine::Label* left = Ui::Text(panel, "Left", "", {118, 232}, {120, 60}, 52, true);
    left->color = engine::Color{229, 83, 75, 255};
    discard->expectedDiscardAmount = left;
    discard->timer = BuildCountdownRing(panel, {118, 312}, 64); // the action's time left

    engine::Label* newCaption = Ui::Text(panel, "NewCaption", "NEW", {330, 180}, {200, 24}, 20, true);
    newCaption->color = InkColour;
    discard->dumpsterGainedItem = Cell(panel, "DumpsterItem", {330, 272}, 0.95f, assets);
    // A won lot of up to five: three over two.
    engine::GameObject* lot = Ui::Box(panel, "AuctionItems", {330, 276}, {220, 176});
    for (int k = 0; k < 5; ++k) {
        const float x =
            k < 3 ? 40.0f + 70.0f * static_cast<float>(k) : 75.0f + 70.0f * static_cast<float>(k - 3);
        discard->auctionGainedItems.push_back(
            Cell(lot, fmt::format("Item{0}", k), {x, k < 3 ? 44.0f : 132.0f}, 0.55f, assets));
    }

    engine::Button* confirm =
        Ui::ArtButton(panel, WidgetNames::DiscardConfirmButton, "red", "DISCARD", {250, 412}, {240, 80});
    confirm->gameObject()->SetActive(false);
    discard->confirmDiscardButton = confirm;
    Ui::PopupKeys(*view, confirm);
    engine::GameObject* message = Ui::Box(panel, "DiscardMessage", {250, 412}, {440, 70});
    engine::Label* messageText =
        Ui::Text(message, "Text", "Mark as many items as the number shows", {220, 35}, {440, 60}, 22, true);
    messageText->wrap = true;
    messageText->color = InkColour;
    discard->discardMessageGroup = message;

    // The tray below: the units held before the new ones, five to a row.
    engine::GameObject* tray = Ui::Picture(view, "Tray", "UI/drawer", {270, 780}, {540, 360})->gameObject();
    engine::GameObject* cells = Ui::Box(tray, "Inventory", {270, 190}, {520, 260});
    auto* group = cells->AddComponent<ItemCellsGroup>();
    for (int k = 0; k < 10; ++k) {
        const int row = k / 5;
        const float x = 56.0f + 102.0f * static_cast<float>(k % 5);
        const float y = 66.0f + 128.0f * static_cast<float>(row);
        group->Items.push_back(Cell(cells, fmt::format("Cell{0}", k), {x, y}, 0.8f, assets));
    }
    discard->inventory = group;
    view->SetActive(false);
}

} // namespace Korvadel
