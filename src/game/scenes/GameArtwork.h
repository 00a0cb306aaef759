// GameArtwork: the game's own art tables, as an editor would hold them in the artwork and buyer
// character assets: one icon, colour and item cell background per category id of the catalogue, the
// "empty" background, and the pictures of every buyer character.
#pragma once

#include "game/destinations/BuyerCharactersConfig.h"
#include "game/profile/ArtworkReference.h"

namespace Korvadel {

// Categories/icon_<id>, Cells/cell_<id> and Cells/cell_empty; the colours are those of
// assets/Categories/colors.json (a test keeps the two in step).
ArtworkReference DefaultArtwork();
// Buyers/<asset> and Buyers/<asset>_portrait for every buyer asset of the catalogue.
BuyerCharactersConfig DefaultBuyerCharacters();

} // namespace Korvadel
