// SellPopupTemplate: layout of the sell popup: the buyers and their offers on top, the chosen buyer's
// slots and the total below them, and the player's items in a tray at the bottom.
#include "game/scenes/SellPopupTemplate.h"

#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/LabelPulse.h"
#include "engine/Tween.h"
#include "game/destinations/BuyerButton.h"
#include "game/destinations/BuyerMapIndicator.h"
#include "game/destinations/BuyerMapIndicatorCategoryBadge.h"
#include "game/destinations/BuyerPopup.h"
#include "game/destinations/BuyerUIButton.h"
#include "game/inventory/ItemCellButton.h"
#include "game/inventory/ItemCellsGroup.h"
#include "game/players/LocalPlayerController.h"
#include "game/scenes/CountdownRing.h"
#include "game/scenes/GameAssets.h"
#include "game/scenes/ItemCellTemplate.h"
#include "game/scenes/Ui.h"
#include "game/scenes/WidgetNames.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

namespace Korvadel {

namespace {

constexpr engine::Color InkColour{45, 42, 62, 255};       // the art's outline plum, for words on cream
constexpr engine::Color GreyedColour{150, 150, 160, 255}; // a control out of reach, still readable
constexpr engine::Color TotalColour{46, 160, 67, 255};    // money coming in
constexpr int Buyers = 3;                                 // the server offers three buyers
constexpr int Slots = 3;                                  // each wants three items
constexpr int DefaultTrayCells = 8;                       // without a configuration yet
constexpr float PanelWidth = 520.0f;

// Callers may still replace the ink colour on the returned label, as the no-offer line and the
// total do.
engine::Label* InkText(engine::GameObject* parent, const std::string& name, const std::string& text,
                       engine::Vec2 position, engine::Vec2 size, float fontSize, bool bold = true) {
    engine::Label* label = Ui::Text(parent, name, text, position, size, fontSize, bold);
    label->color = InkColour;
    return label;
}

// The colour word becomes part of the sprite name: "red" loads UI/button_red_normal. The caption
// sits 4 units above the middle and keeps a margin: on a 120 by 60 button it is centred at {60,
// 26} in a box of 96 by 40.
engine::Button* ArtButton(engine::GameObject* parent, const std::string& name, const std::string& colour,
                          const std::string& caption, engine::Vec2 position, engine::Vec2 size) {
    engine::Image* image = Ui::Picture(parent, name, "UI/button_" + colour + "_normal", position, size);
    auto* button = image->gameObject()->AddComponent<engine::Button>();
    button->targetGraphic = image;
    button->colors.disabled = GreyedColour;
    engine::Label* label = Ui::Text(image->gameObject(), "Caption", caption, {size.x / 2, size.y / 2 - 4},
                                    {size.x - 24, size.y - 20}, 30, true);
    label->shrinkToFit = true;
    return button;
}

// The same image is the badge's own picture and its categoryIndicator, so the component works on
// the object it sits on. It keeps a pointer into assets, which therefore has to outlive the popup.
BuyerMapIndicatorCategoryBadge* Badge(engine::GameObject* parent, const std::string& name,
                                      engine::Vec2 position, float size, GameAssets& assets) {
    auto* icon = Ui::Box(parent, name, position, {size, size})->AddComponent<engine::Image>();
    icon->raycastTarget = false;
    auto* badge = icon->gameObject()->AddComponent<BuyerMapIndicatorCategoryBadge>();
    badge->artworkReference = &assets.artworkReference;
    badge->categoryIndicator = icon;
    return badge;
}

// One buyer: the gold frame of the chosen one under the card, the character, its wanted categories and
// its offer.
BuyerButton* BuyerCard(engine::GameObject* row, BuyerPopup* popup, int index, GameAssets& assets) {
    const engine::Vec2 size{158, 226};
    engine::GameObject* card = Ui::Box(row, fmt::format("{0}{1}", WidgetNames::SellBuyer, index),
                                       {80.0f + 170.0f * static_cast<float>(index), size.y / 2}, size);
    engine::Image* frame = Ui::Panel(card, "Selected", {size.x / 2, size.y / 2}, size, Ui::AccentColour);
    frame->raycastTarget = false;
    frame->gameObject()->SetActive(false);
    engine::Image* art =
        Ui::Picture(card, "Art", "UI/card", {size.x / 2, size.y / 2}, {size.x - 10, size.y - 10});
    auto* button = card->AddComponent<engine::Button>();
    button->targetGraphic = art;
    button->colors.disabled = GreyedColour;

    engine::Image* character =
        Ui::Box(card, "Character", {size.x / 2, 78}, {104, 120})->AddComponent<engine::Image>();
    character->raycastTarget = false;
    character->preserveAspect = true;
    popup->buyerChars.push_back(character);

    auto* indicator = card->AddComponent<BuyerMapIndicator>();
    indicator->roomReference = &assets.roomReference;
    for (int k = 0; k < Slots; ++k) {
        indicator->categoryBadges.push_back(Badge(card, fmt::format("Badge{0}", k),
                                                  {size.x / 2 + 36.0f * static_cast<float>(k - 1), 158}, 32,
                                                  assets));
    }
    // The offer in the one money format ("$477"), across the card's foot.
    engine::Label* price = InkText(card, "Price", "", {size.x / 2, 196}, {size.x - 24, 34}, 28);
    price->shrinkToFit = true;

    auto* buyer = card->AddComponent<BuyerButton>();
    buyer->roomReference = &assets.roomReference;
    buyer->BuyerMapIndicator = indicator;
    buyer->priceText = price;
    buyer->BuyerPopup = popup;
    button->onClick.AddListener([buyer] { buyer->OnClick(); });
    return buyer;
}

// One slot of the chosen buyer: the category's colour, its badge in the corner, the placed item.
BuyerUIButton* SlotCard(engine::GameObject* slots, BuyerPopup* popup, int index, GameAssets& assets) {
    // Centres are 90, 240 and 390, so the 116-wide cards span 32 to 448 and leave an equal margin
    // of 32 at both ends of the 480-wide row.
    const engine::Vec2 size{116, 116};
    engine::GameObject* object = Ui::Box(slots, fmt::format("{0}{1}", WidgetNames::SellSlot, index),
                                         {90.0f + 150.0f * static_cast<float>(index), 62}, size);
    engine::Image* background = Ui::Picture(object, "Background", "UI/card", {size.x / 2, size.y / 2}, size);
    auto* button = object->AddComponent<engine::Button>();
    button->targetGraphic = background;
    engine::Image* item =
        Ui::Box(object, "Item", {size.x / 2, size.y / 2 + 4}, {84, 84})->AddComponent<engine::Image>();
    item->raycastTarget = false;
    item->preserveAspect = true;
    // An active item picture is also what marks a slot as filled for FlySoldItems, so an empty
    // slot has to keep it inactive.
    item->gameObject()->SetActive(false);

    auto* slot = object->AddComponent<BuyerUIButton>();
    slot->BuyerMapIndicatorCategoryBadge = Badge(object, "Badge", {20, 20}, 32, assets);
    slot->BuyerPopup = popup;
    slot->itemImage = item;
    slot->itemBackground = background;
    slot->artworkReference = &assets.artworkReference;
    button->onClick.AddListener([slot] { slot->OnCLick(); });
    return slot;
}

// The tray's cell `index` of `count`, in one row up to five and two rows beyond, each row centred in the
// tray and its cells as far apart as they fit (at most 126 apart, at most 0.8 of a cell's size).
ItemCellButton* TrayCell(engine::GameObject* parent, int index, int count, GameAssets& assets) {
    const int rows = count > 5 ? 2 : 1;
    const int perRow = (count + rows - 1) / rows;
    const float spacing = std::min(126.0f, 510.0f / static_cast<float>(perRow));
    const float scale = std::min(0.8f, spacing * 0.95f / 120.0f);
    const int row = index / perRow;
    const int column = index % perRow;
    const int inRow = std::min(perRow, count - row * perRow);
    const float x = 260.0f + spacing * (static_cast<float>(column) - static_cast<float>(inRow - 1) / 2.0f);
    const float y = 66.0f + 128.0f * static_cast<float>(row);
    // The holder is scaled, not the cell: the cell's own animations scale it from 1.
    engine::GameObject* holder = Ui::Box(parent, fmt::format("Cell{0}", index), {x, y}, {120, 150});
    holder->transform.localScale = {scale, scale};
    engine::GameObject* cell = engine::Instantiate(ItemCellTemplate(assets), holder);
    cell->transform.Place({0.5f, 0.5f}, {0, 0}, {120, 150});
    return cell->GetComponent<ItemCellButton>();
}

// The sale seen: a copy of each sold item's picture leaves its slot for the local player's money on the
// bar (whose own pop then shows the money rising), shrinking and fading on the way. The copies are drawn
// over the popup's layer, apart from the popup, which closes at once; they go when they arrive.
void FlySoldItems(const BuyerPopup& popup, engine::GameObject& root) {
    constexpr float Seconds = 0.5f;
    // Nothing flies unless the sale can be pressed, and a popup without a parent has no layer to
    // put the copies on.
    if (popup.sellButton == nullptr || !popup.sellButton->IsInteractable() || root.parent() == nullptr) {
        return;
    }
    // Two levels up where there is one, otherwise the parent: either way outside the popup, so
    // closing it does not hide the copies.
    engine::GameObject* layer = root.parent()->parent() != nullptr ? root.parent()->parent() : root.parent();
    // World rectangles are turned into positions in the layer by subtracting its corner. With the
    // corner at x 0, a picture at x 200 and 84 wide has its centre at 242.
    const engine::Rect origin = layer->WorldRect();
    // Used when the local player's bar or its money label cannot be found.
    engine::Vec2 target{378, 922};
    if (auto* bar = engine::FindObjectOfType<LocalPlayerController>();
        bar != nullptr && bar->money != nullptr) {
        const engine::Rect money = bar->money->gameObject()->WorldRect();
        target = {money.x + money.w / 2 - origin.x, money.y + money.h / 2 - origin.y};
    }
    // A slot without a visible item picture is skipped, so a deal of two items sends two copies.
    for (const BuyerUIButton* slot : popup.buyerUiButtons) {
        const engine::Image* picture = slot->itemImage;
        if (picture == nullptr || !picture->gameObject()->activeInHierarchy()) {
            continue;
        }
        const engine::Rect from = picture->gameObject()->WorldRect();
        engine::Image* copy =
            Ui::Box(layer, "SoldItem", {from.x + from.w / 2 - origin.x, from.y + from.h / 2 - origin.y},
                    {from.w, from.h})
                ->AddComponent<engine::Image>(picture->sprite);
        copy->raycastTarget = false;
        copy->preserveAspect = true;
        engine::GameObject* object = copy->gameObject();
        // The fade uses a steeper curve than the move, so the copy stays visible for most of the
        // way: at half time it has covered a quarter of the path but lost only about 6 percent of
        // its opacity.
        engine::Tween::MoveAnchored(object, target, Seconds).SetEase(engine::Ease::InQuad);
        engine::Tween::Scale(object, 0.35f, Seconds).SetEase(engine::Ease::InQuad);
        engine::Tween::Fade(copy, 0.0f, Seconds).SetEase(engine::Ease::InQuart);
        // The extra 0.05 seconds let the tweens finish before their object goes.
        engine::Destroy(object, Seconds + 0.05f);
    }
}

// The controller is built on the first call and then shared by every popup made from the template,
// so it is handed out as const.
std::shared_ptr<const engine::AnimatorController> SellAnimations() {
    static const auto controller = [] {
        auto c = std::make_shared<engine::AnimatorController>();
        c->Trigger("Show", engine::AnimationClip().ScalePop("Panel", 1.04f, 0.3f));
        // The triggers count from 1 and the cards from 0. The table needs one name per buyer: if
        // Buyers grows without it, the added entries are null.
        const char* triggers[Buyers] = {"SelectBuyer1", "SelectBuyer2", "SelectBuyer3"};
        for (int chosen = 0; chosen < Buyers; ++chosen) {
            engine::AnimationClip clip;
            // Each clip sets all the frames, not just the chosen one, so one frame is left on
            // whatever was picked before. SelectBuyer2 shows the frame of card 1 and hides those
            // of 0 and 2.
            for (int k = 0; k < Buyers; ++k) {
                // Has to match the names given in BuyerCard and the template; renaming an object
                // there means changing this path too.
                const std::string frame =
                    fmt::format("Panel/Buyers/{0}{1}/Selected", WidgetNames::SellBuyer, k);
                if (k == chosen) {
                    clip.Show(frame);
                } else {
                    clip.Hide(frame);
                }
            }
            clip.ScalePop(fmt::format("Panel/Buyers/{0}{1}", WidgetNames::SellBuyer, chosen), 1.06f, 0.25f)
                .ScalePop("Panel/Slots", 1.05f, 0.25f);
            c->Trigger(triggers[chosen], clip);
        }
        return c;
    }();
    return controller;
}

} // namespace

engine::Template SellPopupTemplate(GameAssets& assets) {
    return engine::Template(WidgetNames::SellPopup, [&assets](engine::GameObject& root) {
        Ui::MakePopupRoot(root);
        auto* animator = root.AddComponent<engine::Animator>();
        animator->controller = SellAnimations();
        auto* popup = root.AddComponent<BuyerPopup>();
        popup->roomReference = &assets.roomReference;
        popup->soundReference = &assets.soundReference;
        popup->buyerCharactersConfig = &assets.buyerCharactersConfig;
        popup->animator = animator;

        engine::GameObject* panel =
            Ui::Picture(&root, "Panel", "UI/panel_large", {270, 356}, {PanelWidth, 572})->gameObject();
        engine::Image* header =
            Ui::Picture(panel, "Header", "UI/panel_header", {PanelWidth / 2, 40}, {PanelWidth, 96});
        Ui::Text(header->gameObject(), "Title", "SELL TO A BUYER", {PanelWidth / 2, 44},
                 {PanelWidth - 60, 56}, 34, true)
            ->shrinkToFit = true;

        engine::GameObject* row = Ui::Box(panel, "Buyers", {PanelWidth / 2, 212}, {500, 226});
        for (int i = 0; i < Buyers; ++i) {
            popup->buyerButtons.push_back(BuyerCard(row, popup, i, assets));
        }

        engine::Label* noOffer = InkText(panel, "NoOffer", "Nobody here wants what you carry",
                                         {PanelWidth / 2, 338}, {460, 26}, 22);
        noOffer->color = engine::Color{229, 83, 75, 255};
        popup->noOfferFeedback = noOffer->gameObject();
        engine::Label* prompt =
            InkText(panel, "Prompt", "Pick a buyer to see the deal", {PanelWidth / 2, 410}, {460, 34}, 26);
        popup->noBuyerSelectedText = prompt;

        engine::GameObject* slots = Ui::Box(panel, "Slots", {PanelWidth / 2, 412}, {480, 124});
        for (int k = 0; k < Slots; ++k) {
            popup->buyerUiButtons.push_back(SlotCard(slots, popup, k, assets));
        }
        popup->buyerUi = slots;

        // The total between the two buttons, the time left at the left edge.
        popup->timer = BuildCountdownRing(panel, {46, 516}, 60);

        InkText(panel, "TotalCaption", "TOTAL", {PanelWidth / 2 + 6, 488}, {110, 22}, 18);
        engine::Label* total = InkText(panel, "Total", "$0", {PanelWidth / 2 + 6, 522}, {116, 40}, 36);
        total->color = TotalColour;
        total->shrinkToFit = true;
        total->gameObject()->AddComponent<engine::LabelPulse>(); // each item in or out of the deal shows
        popup->totalValueText = total;

        engine::Button* close =
            ArtButton(panel, WidgetNames::SellCloseButton, "red", "LEAVE", {140, 516}, {120, 60});
        close->onClick.AddListener([popup] { popup->OnClosePopupButtonPress(); });
        engine::Button* sell =
            ArtButton(panel, WidgetNames::SellButton, "green", "SELL", {420, 516}, {170, 60});
        // First, while the slots still show them: the sold items fly to the bar's money and fade.
        sell->onClick.AddListener([popup, &root] { FlySoldItems(*popup, root); });
        sell->onClick.AddListener([popup] { popup->OnSellButtonPress(); });
        sell->interactable = false;
        popup->sellButton = sell;
        Ui::PopupKeys(root, sell, close);

        // The player's items below the panel, one cell per place in the bag.
        engine::GameObject* tray =
            Ui::Picture(&root, "Tray", "UI/drawer", {270, 801}, {540, 318})->gameObject();
        Ui::Text(tray, "Caption", "YOUR ITEMS - TAP TO SWAP", {270, 24}, {400, 24}, 20, true);
        engine::GameObject* cells = Ui::Box(tray, "Inventory", {270, 178}, {520, 260});
        auto* group = cells->AddComponent<ItemCellsGroup>();
        const std::int32_t limit = assets.roomReference.ServerGameConfig.gameParameters.itemLimit;
        const int count = limit > 0 ? static_cast<int>(limit) : DefaultTrayCells;
        for (int k = 0; k < count; ++k) {
            group->Items.push_back(TrayCell(cells, k, count, assets));
        }
        popup->inventory = group;
        root.SetActive(false);
    });
}

} // namespace Korvadel
