// ArtworkReference: the shared tables of category pictures and colours: icons, colours and item cell
// backgrounds by category id, plus the "empty" cell background.
#pragma once

#include "game/profile/StringColorDictionary.h"
#include "game/profile/StringSpriteDictionary.h"

namespace Korvadel {

// A configuration asset (one per run, in GameAssets); the scene set-up fills it with one entry per
// category id of the catalogue. Lookups of a missing key throw (see StringKeyedDictionary::at).
struct ArtworkReference {
    StringSpriteDictionary icons;           // category id -> badge icon
    StringColorDictionary iconColors;       // category id -> colour
    StringSpriteDictionary iconBackgrounds; // category id -> item cell background; "empty" -> empty cell
};

} // namespace Korvadel
