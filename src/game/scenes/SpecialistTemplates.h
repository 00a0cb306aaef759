// SpecialistTemplates: the specialist's popup and its badge on the map.
#pragma once

#include "engine/Template.h"

namespace engine {
class GameObject;
}

namespace Korvadel {

struct GameAssets;

// Root "SpecialistPopup" (inactive until the dispatch opens it): SpecialistPopup and its Animator on a
// dimmed backdrop; Panel with the header, the specialist's portrait, the category badge and name, then
// either Items (the multiplier and the player's items of the category, ItemGroup) or NoItems (the badge
// on the category colour and "X n"), and SpecialistConfirmButton.
engine::Template SpecialistPopupTemplate(GameAssets& assets);

// The badge over the specialist's workshop, in `anchor` (the place's rectangle): SpecialistIndicator on
// a round plate with the category icon.
void BuildSpecialistIndicator(engine::GameObject* anchor, GameAssets& assets);

} // namespace Korvadel
