// TutorialTemplate: the places as the map draws them, each with one line, and the rules in short lines.
#include "game/scenes/TutorialTemplate.h"

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "game/scenes/MapPlaces.h"
#include "game/scenes/Ui.h"

#include <array>
#include <string>
#include <string_view>

namespace Korvadel {

namespace {

constexpr float Width = 480.0f;
constexpr float RowWidth = Width - 40.0f; // inside the card's rim
constexpr float TextLeft = 100.0f;        // where the words of a place's row begin, right of its picture

struct PlaceLine {
    std::string_view location;
    std::string_view name;
    std::string_view does;
};

// In the map's order; the words agree with the first match's hints (HintBook).
constexpr std::array<PlaceLine, 5> PlaceLines{{
    {"DUMPSTER", "Dumpster", "Dig up a random item to sell later."},
    {"GAS_STATION", "Gas station", "Fills your tank, adds a lock token."},
    {"SPECIALIST", "Specialist", "Raises the price of one category."},
    {"BUYER", "Buyers", "Sell them the items they want."},
    {"AUCTION", "Auction", "On auction turns: bid for a lot."},
}};

struct RuleLine {
    std::string_view icon;
    std::string_view words;
};

constexpr std::array<RuleLine, 4> RuleLines{{
    {"Icons/gas", "Every trip costs gas: each place's badge shows how much."},
    {"Icons/lock_token", "First at a shared place? A lock token shuts the others out."},
    {"Cells/cell_discard", "The bag holds a few items: past that, throw some away."},
    {"Icons/money", "Auction turns are marked on the map. The richest at the end wins."},
}};

std::string_view SpriteOf(std::string_view location) {
    for (const MapPlace& place : MapPlaces) {
        if (place.location == location) {
            return place.sprite;
        }
    }
    return {};
}

// Words left-aligned from `left` to the right edge of a parent `width` wide.
engine::Label* LeftText(engine::GameObject* parent, const std::string& name, std::string_view text,
                        engine::Vec2 at, float width, float height, float size) {
    const float boxWidth = width - at.x - 12;
    engine::Label* label = Ui::Text(parent, name, std::string(text), {at.x + boxWidth / 2, at.y},
                                    {boxWidth, height}, size, true);
    label->alignment = platform::TextAlign::Left;
    label->shrinkToFit = true;
    return label;
}

} // namespace

void BuildTutorialContents(engine::GameObject* panel) {
    Ui::InkText(panel, "Places", "EVERY TURN, TAP ONE PLACE ON THE MAP", {Width / 2, 112}, {RowWidth, 26}, 18,
                true);

    // The places: navy rows, as the settings' rows on the same card.
    constexpr float RowHeight = 74.0f;
    float y = 162.0f;
    for (const PlaceLine& line : PlaceLines) {
        const std::string name(line.location);
        engine::Image* row =
            Ui::Panel(panel, "Place_" + name, {Width / 2, y}, {RowWidth, RowHeight - 6}, Ui::CardColour);
        row->raycastTarget = false;
        const float middle = (RowHeight - 6) / 2;
        Ui::Picture(row->gameObject(), "Picture", std::string(SpriteOf(line.location)), {46, middle},
                    {70, 62});
        LeftText(row->gameObject(), "Name", line.name, {TextLeft, 20}, RowWidth, 28, 22);
        LeftText(row->gameObject(), "Does", line.does, {TextLeft, 48}, RowWidth, 24, 18)->color =
            Ui::MutedTextColour;
        y += RowHeight;
    }

    // The rules, in ink on the card, each right of its icon.
    y += 16.0f;
    constexpr float RuleHeight = 64.0f;
    constexpr float RuleLeft = 80.0f;
    for (std::size_t i = 0; i < RuleLines.size(); ++i) {
        const RuleLine& rule = RuleLines.at(i);
        const std::string name = "Rule" + std::to_string(i);
        Ui::Picture(panel, name + "Icon", std::string(rule.icon), {52, y}, {40, 40});
        const float boxWidth = Width - RuleLeft - 24;
        engine::Label* words = Ui::InkText(panel, name, std::string(rule.words), {RuleLeft + boxWidth / 2, y},
                                           {boxWidth, RuleHeight - 6}, 18, true);
        words->alignment = platform::TextAlign::Left;
        words->wrap = true;
        words->shrinkToFit = true;
        y += RuleHeight;
    }
}

} // namespace Korvadel
