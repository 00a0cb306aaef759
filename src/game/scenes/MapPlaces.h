// MapPlaces: the five places of the city map, what a trip to each costs in gas and where each sits on
// the map art. The one table the scene's destination buttons are set from; a test checks its costs
// against the reference server's rules.
#pragma once

#include "engine/RectTransform.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace Korvadel {

struct MapPlace {
    std::string_view location;        // the destination's name on the wire ("GAS_STATION")
    std::string_view objectName;      // the place's object on the map ("Place_GAS_STATION")
    std::string_view sprite;          // the place's picture
    std::string_view words;           // how a player calls it ("the gas station")
    engine::Vec2 centre;              // on the map art's plaza (540 x 960, y down)
    std::int32_t goCost;              // gas to come here from another place
    std::int32_t stayCost;            // gas when already here
    engine::Vec2 badgeOffset{66, 72}; // where its gas-cost and free badges sit, from the centre
};

inline constexpr std::array<MapPlace, 5> MapPlaces{{
    {"DUMPSTER", "Place_DUMPSTER", "Map/place_dumpster", "the dumpster", {136, 300}, 2, 1},
    {"GAS_STATION", "Place_GAS_STATION", "Map/place_gas_station", "the gas station", {404, 300}, 0, 0},
    {"SPECIALIST", "Place_SPECIALIST", "Map/place_specialist", "the specialist", {136, 566}, 3, 2},
    {"BUYER", "Place_BUYER", "Map/place_buyers", "the buyers", {404, 566}, 2, 1},
    // The auction's badge goes beside the hall, whose steps end above the local player's bar.
    {"AUCTION", "Place_AUCTION", "Map/place_auction", "the auction house", {270, 806}, 2, 1, {100, 24}},
}};

// The place sprite's size and its badges' size.
inline constexpr engine::Vec2 PlaceSize{200, 176};
inline constexpr engine::Vec2 BadgeSize{72, 44};

// The words of a place by its wire name; "nowhere" for a name that is no place.
constexpr std::string_view PlaceWords(std::string_view location) {
    for (const MapPlace& place : MapPlaces) {
        if (place.location == location) {
            return place.words;
        }
    }
    return "nowhere";
}

} // namespace Korvadel
