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

#include <algorithm>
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
    // The box keeps its 120 by 150 size and only the scale changes what is seen: 1.3 gives 156 by
    // 195.
    holder->transform.localScale = {scale, scale};
    engine::GameObject* cell = engine::Instantiate(ItemCellTemplate(assets), holder);
    cell->transform.Place({0.5f, 0.5f}, {0, 0}, {120, 150});
    return cell->GetComponent<ItemCellButton>();
}

// Built on the first call and shared by every popup made from the template, so a change to it
// would reach them all. The clip finds its target by name below the animator's object, which ties
// "Panel" to the picture created under the popup's root.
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

    // The upper panel: what to do, how many are left to mark with the time left beside it, the new
    // items across the panel, and the message or the confirm button.
    engine::GameObject* panel =
        Ui::Picture(view, "Panel", "UI/panel_medium", {270, 318}, {500, 480})->gameObject();
    Ui::PanelHeader(panel, "TOO MANY ITEMS", 500);
    engine::Label* line = Ui::Text(panel, "Text", "Your bag is over the limit. Tap the items to throw away.",
                                   {250, 118}, {440, 56}, 22, true);
    line->wrap = true;
    line->color = InkColour;
    engine::Label* caption = Ui::Text(panel, "LeftCaption", "TO DISCARD", {140, 184}, {170, 28}, 22, true);
    caption->color = InkColour;
    engine::Label* left = Ui::Text(panel, "Left", "", {268, 184}, {64, 52}, 44, true);
    left->color = engine::Color{229, 83, 75, 255};
    discard->expectedDiscardAmount = left;
    discard->timer = BuildCountdownRing(panel, {400, 184}, 60); // the action's time left

    engine::Label* newCaption = Ui::Text(panel, "NewCaption", "NEW", {250, 230}, {200, 24}, 18, true);
    newCaption->color = InkColour;
    discard->dumpsterGainedItem = Cell(panel, "DumpsterItem", {250, 314}, 0.95f, assets);
    // A won lot of up to five, in a row across the panel.
    engine::GameObject* lot = Ui::Box(panel, "AuctionItems", {250, 310}, {490, 120});
    for (int k = 0; k < 5; ++k) {
        discard->auctionGainedItems.push_back(
            Cell(lot, fmt::format("Item{0}", k), {49.0f + 98.0f * static_cast<float>(k), 60}, 0.78f, assets));
    }

    engine::Button* confirm =
        Ui::ArtButton(panel, WidgetNames::DiscardConfirmButton, "red", "DISCARD", {250, 432}, {240, 72});
    confirm->gameObject()->SetActive(false);
    discard->confirmDiscardButton = confirm;
    Ui::PopupKeys(*view, confirm);
    engine::GameObject* message = Ui::Box(panel, "DiscardMessage", {250, 432}, {440, 64});
    engine::Label* messageText =
        Ui::Text(message, "Text", "Mark as many items as the number shows", {220, 32}, {440, 56}, 22, true);
    messageText->wrap = true;
    messageText->color = InkColour;
    discard->discardMessageGroup = message;

    // The tray below: the units held before the new ones, one cell per place in the bag (at least eight,
    // so a bag the server let grow past a small limit still shows whole), four to a row.
    const std::int32_t limit = assets.roomReference.ServerGameConfig.gameParameters.itemLimit;
    const int places = std::max(static_cast<int>(limit), 8);
    engine::GameObject* tray = Ui::Picture(view, "Tray", "UI/drawer", {270, 780}, {540, 360})->gameObject();
    engine::GameObject* cells = Ui::Box(tray, "Inventory", {270, 204}, {520, 300});
    auto* group = cells->AddComponent<ItemCellsGroup>();
    const int perRow = 4;
    const int rows = (places + perRow - 1) / perRow;
    const float scale = rows > 2 ? 0.62f : 0.95f;
    for (int k = 0; k < places; ++k) {
        const float x = 70.0f + 126.0f * static_cast<float>(k % perRow);
        const int row = k / perRow;
        const float y = 74.0f + 150.0f * scale / 0.95f * static_cast<float>(row);
        ItemCellButton* cell = Cell(cells, fmt::format("Cell{0}", k), {x, y}, scale, assets);
        group->Items.push_back(cell);
    }
    // A marked cell is one to throw away: it wears the red cross, not the tick of a chosen item.
    for (ItemCellButton* cell : group->Items) {
        cell->selectedItemOverlay->GetComponent<engine::Image>()->sprite =
            engine::Resources::LoadSprite("Cells/cell_discard");
    }
    for (ItemCellButton* cell : discard->auctionGainedItems) {
        cell->selectedItemOverlay->GetComponent<engine::Image>()->sprite =
            engine::Resources::LoadSprite("Cells/cell_discard");
    }
    discard->dumpsterGainedItem->selectedItemOverlay->GetComponent<engine::Image>()->sprite =
        engine::Resources::LoadSprite("Cells/cell_discard");
    discard->inventory = group;
    view->SetActive(false);
}

} // namespace Korvadel
