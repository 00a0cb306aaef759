// SpecialistTemplates: layout and clips of the specialist's popup and badge.
#include "game/scenes/SpecialistTemplates.h"

#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/Button.h"
#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Resources.h"
#include "game/destinations/BuyerMapIndicatorCategoryBadge.h"
#include "game/destinations/SpecialistIndicator.h"
#include "game/destinations/SpecialistPopup.h"
#include "game/scenes/GameAssets.h"
#include "game/scenes/ItemCellTemplate.h"
#include "game/scenes/Ui.h"
#include "game/scenes/WidgetNames.h"

#include <memory>
#include <string>

namespace Korvadel {

namespace {

constexpr engine::Color InkColour{45, 42, 62, 255};   // the art's outline plum, for words on cream
constexpr engine::Color BuffColour{46, 160, 67, 255}; // the green of a raised price
constexpr engine::Vec2 PanelSize{500, 620};

// Shows the part of the popup that fits the player's holdings: the list, or the empty-handed panel.
void ShowHoldings(engine::GameObject& root) {
    auto* popup = root.GetComponent<SpecialistPopup>();
    const bool holds = popup != nullptr && !popup->listedItems().empty();
    if (engine::GameObject* items = root.Find("Panel/Items")) {
        items->SetActive(holds);
    }
    if (engine::GameObject* none = root.Find("Panel/NoItems")) {
        none->SetActive(!holds);
    }
}

std::shared_ptr<const engine::AnimatorController> PopupAnimations() {
    static const auto controller = [] {
        auto c = std::make_shared<engine::AnimatorController>();
        const auto arrive = [](bool choose) {
            engine::AnimationClip clip;
            if (choose) {
                clip.Call(ShowHoldings);
            }
            clip.Fade("", 1.0f, 0.15f, 0.0f).Join().ScalePop("Panel", 1.06f, 0.3f);
            return clip;
        };
        // "Show" and "ItemsCategory" come together; the second carries on the first's entrance.
        c->Trigger("Show", arrive(false))
            .Trigger("ItemsCategory", arrive(true))
            .Trigger("NoItemsCategory", arrive(true))
            .Trigger("Exit", engine::AnimationClip()
                                 .Scale("Panel", {0.9f, 0.9f}, 0.2f)
                                 .Join()
                                 .Fade("", 0.0f, 0.2f)
                                 .SetEase(engine::Ease::InQuad));
        return c;
    }();
    return controller;
}

// The cell the list is made of, in a holder the popup places and scales (the cell's own animations
// scale it from 1).
engine::Template ListedCellTemplate(GameAssets& assets) {
    return engine::Template("ListedItem", [&assets](engine::GameObject& root) {
        root.transform.sizeDelta = {120, 150};
        engine::GameObject* cell = engine::Instantiate(ItemCellTemplate(assets), &root);
        cell->transform.Place({0.5f, 0.5f}, {0, 0}, {120, 150});
    });
}

} // namespace

engine::Template SpecialistPopupTemplate(GameAssets& assets) {
    return engine::Template(WidgetNames::SpecialistPopup, [&assets](engine::GameObject& root) {
        Ui::MakePopupRoot(root);
        root.AddComponent<engine::CanvasGroup>();
        auto* animator = root.AddComponent<engine::Animator>();
        animator->controller = PopupAnimations();
        auto* popup = root.AddComponent<SpecialistPopup>();
        popup->roomReference = &assets.roomReference;
        popup->artworkReference = &assets.artworkReference;
        popup->soundReference = &assets.soundReference;
        popup->animator = animator;
        popup->itemCellTemplate = ListedCellTemplate(assets);

        engine::GameObject* panel =
            Ui::Picture(&root, "Panel", "UI/panel_medium", {270, 480}, PanelSize)->gameObject();
        engine::Image* header =
            Ui::Picture(panel, "Header", "UI/panel_header", {PanelSize.x / 2, 40}, {PanelSize.x, 96});
        engine::Label* title = Ui::Text(header->gameObject(), "Title", "THE SPECIALIST",
                                        {PanelSize.x / 2, 44}, {440, 56}, 34, true);
        title->shrinkToFit = true;

        // The specialist and what it improved.
        Ui::Picture(panel, "Portrait", "Specialist/specialist_portrait", {110, 178}, {128, 128});
        engine::Label* line = Ui::Text(
            panel, "Text", "Your items of this kind are now worth more:", {330, 128}, {280, 56}, 21, true);
        line->wrap = true;
        line->color = InkColour;
        engine::Image* badge =
            Ui::Picture(panel, "CategoryBadge", "Categories/icon_toys", {270, 206}, {56, 56});
        popup->specialistCategoryBadge = badge;
        engine::Label* name = Ui::Text(panel, "CategoryName", "", {382, 206}, {160, 36}, 24, true);
        name->alignment = platform::TextAlign::Left;
        name->color = InkColour;
        name->shrinkToFit = true;
        popup->categoryNameText = name;

        // With items: the multiplier over the list of the player's items at their new prices.
        engine::GameObject* items = Ui::Box(panel, "Items", {PanelSize.x / 2, 398}, {PanelSize.x, 270});
        engine::Label* pricesCaption =
            Ui::Text(items, "Caption", "PRICES  X", {212, 20}, {170, 34}, 24, true);
        pricesCaption->alignment = platform::TextAlign::Right;
        pricesCaption->color = InkColour;
        engine::Label* multiplier = Ui::Text(items, "Multiplier", "", {330, 18}, {60, 42}, 36, true);
        multiplier->alignment = platform::TextAlign::Left;
        multiplier->color = BuffColour;
        popup->haveItemBonusText = multiplier;
        popup->itemGroup = Ui::Box(items, "ItemGroup", {PanelSize.x / 2, 150}, {470, 220});
        popup->cellPitch = 92.0f;
        popup->cellsPerRow = 5;

        // Without: the category's badge on its colour, the multiplier, and what it means.
        engine::GameObject* none = Ui::Box(panel, "NoItems", {PanelSize.x / 2, 398}, {PanelSize.x, 270});
        engine::Image* plate = Ui::Picture(none, "Plate", "UI/card", {PanelSize.x / 2, 80}, {260, 120});
        popup->noItemBackground = plate;
        popup->noItemBadge =
            Ui::Picture(plate->gameObject(), "Badge", "Categories/icon_toys", {66, 60}, {80, 80});
        engine::Label* bonus = Ui::Text(plate->gameObject(), "Bonus", "", {180, 60}, {130, 64}, 44, true);
        popup->noItemBonusText = bonus;
        engine::Label* hint =
            Ui::Text(none, "Hint", "You hold none yet: the next ones you get are worth this much more.",
                     {PanelSize.x / 2, 200}, {420, 64}, 21, true);
        hint->wrap = true;
        hint->color = InkColour;
        none->SetActive(false);

        engine::Image* confirmImage =
            Ui::Picture(panel, WidgetNames::SpecialistConfirmButton, "UI/button_green_normal",
                        {PanelSize.x / 2, 566}, {240, 80});
        auto* confirm = confirmImage->gameObject()->AddComponent<engine::Button>();
        confirm->targetGraphic = confirmImage;
        engine::Label* caption =
            Ui::Text(confirmImage->gameObject(), "Caption", "GREAT!", {120, 36}, {216, 60}, 30, true);
        caption->shrinkToFit = true;
        confirm->onClick.AddListener([popup] { popup->OnConfirmButton(); });
        // The listed item cells are buttons too; the popup's one answer is its confirmation, on either key.
        Ui::PopupKeys(root, confirm, confirm);
        root.SetActive(false);
    });
}

void BuildSpecialistIndicator(engine::GameObject* anchor, GameAssets& assets) {
    // On the workshop's sign, at its upper left, clear of the gas badge at the lower right.
    engine::Image* plate = Ui::Picture(anchor, "SpecialistBadge", "UI/timer_ring_back", {34, 30}, {52, 52});
    engine::Image* icon =
        Ui::Picture(plate->gameObject(), "Icon", "Categories/icon_toys", {26, 26}, {34, 34});
    auto* badge = plate->gameObject()->AddComponent<BuyerMapIndicatorCategoryBadge>();
    badge->artworkReference = &assets.artworkReference;
    badge->categoryIndicator = icon;
    // On the anchor, which stays active: the plate waits hidden for the match's first category.
    auto* indicator = anchor->AddComponent<SpecialistIndicator>();
    indicator->RoomReference = &assets.roomReference;
    indicator->categoryIndicator = badge;
    indicator->badgeObject = plate->gameObject();
    plate->gameObject()->SetActive(false);
}

} // namespace Korvadel
