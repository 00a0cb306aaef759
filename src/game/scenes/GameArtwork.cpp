// GameArtwork: the tables.
#include "game/scenes/GameArtwork.h"

#include <string>

namespace Korvadel {

// Builds the art tables from fixed id lists, deriving each picture path from its id, so renaming
// an id also changes the paths looked up. The two functions share no state, and each call returns
// a fresh table.
ArtworkReference DefaultArtwork() {
    struct Category {
        const char* id = nullptr;
        engine::Color colour;
    };
    static constexpr Category categories[] = {
        {"antiques", {0xc9, 0x8a, 0x4b, 255}},
        {"electronics", {0x3f, 0xa7, 0xd6, 255}},
        {"jewelry", {0xb3, 0x6b, 0xd6, 255}},
        {"toys", {0xf2, 0x54, 0x5b, 255}},
    };
    ArtworkReference artwork;
    for (const Category& category : categories) {
        // A std::string, because two plain character pointers cannot be joined with +; "toys"
        // gives Categories/icon_toys and Cells/cell_toys.
        const std::string id = category.id;
        artwork.icons.Set(id, "Categories/icon_" + id);
        artwork.iconColors.Set(id, category.colour);
        artwork.iconBackgrounds.Set(id, "Cells/cell_" + id);
    }
    // Set outside the loop because "empty" gets a background but no icon or colour.
    artwork.iconBackgrounds.Set("empty", "Cells/cell_empty");
    return artwork;
}

BuyerCharactersConfig DefaultBuyerCharacters() {
    static constexpr const char* assets[] = {"buyer_collector", "buyer_curator", "buyer_dealer",  "buyer_dj",
                                             "buyer_duchess",   "buyer_geek",    "buyer_hoarder", "buyer_kid",
                                             "buyer_nanny",     "buyer_tycoon"};
    BuyerCharactersConfig config;
    for (const char* asset : assets) {
        const std::string name = asset;
        // For "buyer_dj": the name itself, Buyers/buyer_dj, then Buyers/buyer_dj_portrait; entries
        // keep the array's order.
        config.characters.push_back({name, "Buyers/" + name, "Buyers/" + name + "_portrait"});
    }
    return config;
}

} // namespace Korvadel
