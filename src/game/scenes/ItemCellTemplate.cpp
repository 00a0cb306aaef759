// ItemCellTemplate: the cell's objects, references and its discard clip.
#include "game/scenes/ItemCellTemplate.h"

#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Resources.h"
#include "game/destinations/BuyerMapIndicatorCategoryBadge.h"
#include "game/inventory/ItemCellButton.h"
#include "game/scenes/GameAssets.h"
#include "game/scenes/Ui.h"

#include <memory>

namespace Korvadel {

namespace {

// The cells are light, so their words are in the art's dark outline colour.
constexpr engine::Color CellTextColour{45, 42, 62, 255};

// The centre {60, 75} and size {120, 150} cover the root's full 120 x 150, so a cover overlays the
// whole cell. The object is returned instead of the Image because covers are shown and hidden with
// SetActive.
engine::GameObject* Cover(engine::GameObject* root, const char* name, const char* picture) {
    engine::Image* image = Ui::Picture(root, name, picture, {60, 75}, {120, 150});
    return image->gameObject();
}

} // namespace

engine::Template ItemCellTemplate(GameAssets& assets) {
    // The lambda keeps a reference to the assets and hands their addresses to the cell, so the
    // assets must outlive both the template and the cells made from it.
    return engine::Template("ItemCell", [&assets](engine::GameObject& root) {
        // Built on the first run and then shared: the controller holds only clips, while the state
        // belongs to the cell's own Animator. The clips find their target by name, so "Discard"
        // must match the cover made further down.
        static const std::shared_ptr<const engine::AnimatorController> discard = [] {
            auto controller = std::make_shared<engine::AnimatorController>();
            controller->Bool("DumpActive", engine::AnimationClip().Show("Discard").ScalePop("", 1.06f, 0.25f),
                             engine::AnimationClip().Hide("Discard"));
            return controller;
        }();
        root.transform.sizeDelta = {120, 150};
        auto* background =
            root.AddComponent<engine::Image>(engine::Resources::LoadSprite("Cells/cell_empty"));
        auto* cell = root.AddComponent<ItemCellButton>();
        cell->roomReference = &assets.roomReference;
        cell->artworkReference = &assets.artworkReference;
        cell->selectedItemBackground = background;

        cell->itemArtwork = Ui::Box(&root, "Artwork", {60, 66}, {78, 78})->AddComponent<engine::Image>();
        // Artwork and badge let presses through, so neither stands between the pointer and the
        // Button on the root.
        cell->itemArtwork->raycastTarget = false;
        cell->itemArtwork->preserveAspect = true;
        engine::Image* badgeImage =
            Ui::Box(&root, "Badge", {22, 20}, {30, 30})->AddComponent<engine::Image>();
        badgeImage->raycastTarget = false;
        // The badge component sits on the same object as its image, so deactivating that object
        // hides both.
        auto* badge = badgeImage->gameObject()->AddComponent<BuyerMapIndicatorCategoryBadge>();
        badge->artworkReference = &assets.artworkReference;
        badge->categoryIndicator = badgeImage;
        cell->categoryIndicator = badge;

        engine::Label* price = Ui::Text(&root, "Price", "", {60, 114}, {112, 24}, 20, true);
        price->color = CellTextColour;
        cell->valueIndicator = price;
        engine::Label* name = Ui::Text(&root, "Name", "", {60, 137}, {102, 18}, 13, true);
        name->color = CellTextColour;
        name->shrinkToFit = true; // "Porcelain Vase" and longer stay inside the card
        cell->itemNameIndicator = name;
        // The empty look until the screen fills the cell.
        for (engine::Component* filled :
             {static_cast<engine::Component*>(cell->itemArtwork), static_cast<engine::Component*>(badge),
              static_cast<engine::Component*>(price)}) {
            // The casts in the list give three different pointer types one common type, which the
            // braced list needs. The name label is not in the list and stays active.
            filled->gameObject()->SetActive(false);
        }

        // Later siblings draw over earlier ones, so the covers come after the artwork and words.
        // This one is left active and the other three start off, which gives the empty look.
        cell->emptyCellImage = Cover(&root, "Empty", "Cells/cell_empty");
        cell->selectedItemOverlay = Cover(&root, "Selected", "Cells/cell_selected");
        cell->selectedItemOverlay->SetActive(false);
        cell->hiddenCellImage = Cover(&root, "Hidden", "Cells/cell_hidden");
        cell->hiddenCellImage->SetActive(false);
        // What a cell that can be marked for a discard wears: a dashed outline that invites a tap.
        Cover(&root, "Discard", "Cells/cell_markable")->SetActive(false);

        auto* animator = root.AddComponent<engine::Animator>();
        animator->controller = discard;
        cell->animator = animator;
        // Capturing the raw pointer works because the cell and the Button are components of the
        // same object.
        root.AddComponent<engine::Button>()->onClick.AddListener([cell] { cell->OnClick(); });
    });
}

} // namespace Korvadel
