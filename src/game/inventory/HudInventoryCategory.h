// HudInventoryCategory: one category counter of the bottom HUD: the category's badge on its colour and
// how many items of it the player holds.
#pragma once

#include "engine/Component.h"

#include <cstdint>
#include <string_view>

namespace engine {
class Image;
class Label;
} // namespace engine

namespace Korvadel {

struct ArtworkReference;

class HudInventoryCategory : public engine::Component {
public:
    engine::Label* quantityText = nullptr;
    engine::Image* badge = nullptr;
    engine::Image* background = nullptr;
    const Korvadel::ArtworkReference* ArtworkReference = nullptr; // icons and iconColors by category

    // A category the artwork tables lack throws (the redraw in progress ends there).
    void Setup(std::string_view category, std::int32_t quantity);
};

} // namespace Korvadel
