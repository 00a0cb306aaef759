// InventoryDrawer: layout and clips of the drawer, its tab and the bid sliders.
#include "game/scenes/InventoryDrawer.h"

#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Resources.h"
#include "game/inventory/HudInventory.h"
#include "game/inventory/HudInventoryCategory.h"
#include "game/inventory/ItemCellButton.h"
#include "game/inventory/ItemCellsGroup.h"
#include "game/players/LocalPlayerController.h"
#include "game/scenes/FigureCard.h"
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
constexpr int Categories = 4;                       // the counters: one per category of the catalogue
constexpr int CellsPerRow = 4;                      // two rows for the default limit of eight
constexpr int DefaultCells = 8;                     // without a configuration yet
constexpr engine::Vec2 DrawerSize{540, 364};
// The drawer rests on the bar (the bar's space: y down from its top edge), and slides up from behind it.
constexpr engine::Vec2 DrawerRest{270, -DrawerSize.y / 2 + 4};
constexpr engine::Vec2 DrawerLow{270, DrawerSize.y / 2};

std::shared_ptr<const engine::AnimatorController> HudController(engine::Vec2 feet) {
    std::shared_ptr<engine::AnimatorController> controller = FigurePoseController(feet, true);
    controller->Trigger("Show_Inventory", engine::AnimationClip()
                                              .Move("Drawer", DrawerLow, 0.0f)
                                              .Show("Drawer")
                                              .Move("Drawer", DrawerRest, 0.22f));
    return controller;
}

// One category counter: a rounded chip in the category's colour with its badge and the count.
HudInventoryCategory* BuildCounter(engine::GameObject* parent, int index, GameAssets& assets) {
    const engine::Vec2 at{62.0f + 84.0f * static_cast<float>(index), 34};
    engine::Image* chip = Ui::Picture(parent, fmt::format("Category{0}", index), "UI/card", at, {76, 44});
    auto* counter = chip->gameObject()->AddComponent<HudInventoryCategory>();
    counter->ArtworkReference = &assets.artworkReference;
    counter->background = chip;
    counter->badge = Ui::Picture(chip->gameObject(), "Badge", "Categories/icon_toys", {22, 22}, {30, 30});
    engine::Label* count = Ui::Text(chip->gameObject(), "Count", "0", {55, 22}, {34, 32}, 24, true);
    count->color = Ui::TextColour;
    counter->quantityText = count;
    return counter;
}

ItemCellButton* BuildCell(engine::GameObject* parent, int index, int count, GameAssets& assets) {
    const int rows = (count + CellsPerRow - 1) / CellsPerRow;
    // Two rows fill the drawer above the tab; a larger bag packs more, smaller rows.
    const float scale = rows <= 2 ? 0.8f : 1.6f / static_cast<float>(rows);
    const int row = index / CellsPerRow;
    const float x = 72.0f + 132.0f * static_cast<float>(index % CellsPerRow);
    const float y = 4.0f + 70.0f * scale + 150.0f * scale * 1.04f * static_cast<float>(row);
    // The holder is scaled, not the cell: the cell's own animations scale it from 1.
    engine::GameObject* holder = Ui::Box(parent, fmt::format("Cell{0}", index), {x, y}, {120, 150});
    holder->transform.localScale = {scale, scale};
    engine::GameObject* cell = engine::Instantiate(ItemCellTemplate(assets), holder);
    cell->transform.Place({0.5f, 0.5f}, {0, 0}, {120, 150});
    return cell->GetComponent<ItemCellButton>();
}

void BuildDrawer(engine::GameObject* bar, LocalPlayerController* localPlayer, GameAssets& assets) {
    engine::Image* drawerImage = Ui::Picture(bar, "Drawer", "UI/drawer", DrawerRest, DrawerSize);
    drawerImage->raycastTarget = true; // the map under an open drawer takes no presses
    engine::GameObject* drawer = drawerImage->gameObject();
    drawer->SetActive(false);

    auto* hud = drawer->AddComponent<HudInventory>();
    hud->RoomReference = &assets.roomReference;
    hud->totalItemDisplayDefaultMessageFormat = "ITEMS {current}/{total}";
    engine::GameObject* counters = Ui::Box(drawer, "Counters", {270, 30}, {540, 60});
    for (int k = 0; k < Categories; ++k) {
        hud->CardsCategoryList.push_back(BuildCounter(counters, k, assets));
    }
    engine::Label* total = Ui::Text(counters, "Total", "", {452, 34}, {160, 36}, 24, true);
    total->color = InkColour;
    total->shrinkToFit = true;
    hud->totalItemDisplay = total;

    engine::GameObject* cells = Ui::Box(drawer, "Cells", {270, 212}, {540, 290});
    auto* group = cells->AddComponent<ItemCellsGroup>();
    // One cell per place in the bag, so the count above them ("ITEMS 5/8") counts what is seen.
    const std::int32_t limit = assets.roomReference.ServerGameConfig.gameParameters.itemLimit;
    const int count = limit > 0 ? static_cast<int>(limit) : DefaultCells;
    for (int k = 0; k < count; ++k) {
        group->Items.push_back(BuildCell(cells, k, count, assets));
    }
    localPlayer->inventory = group;
}

void BuildTab(engine::GameObject* bar, LocalPlayerController* localPlayer) {
    engine::Image* tab =
        Ui::Picture(bar, WidgetNames::InventoryTab, "UI/button_orange_normal", {478, -12}, {112, 40});
    auto* button = tab->gameObject()->AddComponent<engine::Button>();
    button->targetGraphic = tab;
    engine::Label* caption = Ui::Text(tab->gameObject(), "Caption", "ITEMS", {56, 18}, {96, 28}, 20, true);
    caption->shrinkToFit = true;
    button->onClick.AddListener([localPlayer] { localPlayer->ToggleInventory(); });
}

} // namespace

void BuildInventoryDrawer(LocalPlayerController* localPlayer, GameAssets& assets) {
    engine::GameObject* bar = localPlayer->gameObject();
    BuildDrawer(bar, localPlayer, assets);
    // Behind the bar's own pictures and words: the drawer rises from under its edge.
    bar->Find("Drawer")->SetSiblingIndex(0);
    BuildTab(bar, localPlayer);
    if (localPlayer->animator != nullptr) {
        engine::GameObject* body = bar->Find("Body");
        const engine::Vec2 feet = body != nullptr ? body->transform.anchoredPosition : engine::Vec2{44, 70};
        localPlayer->animator->controller = HudController(feet);
    }
}

} // namespace Korvadel
