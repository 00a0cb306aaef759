// HudInventory: the category counters and the total line.
#include "game/inventory/HudInventory.h"

#include "engine/Label.h"
#include "engine/Log.h"
#include "game/inventory/HudInventoryCategory.h"
#include "game/protocol/GameRoom.h"
#include "game/protocol/PlayerState.h"
#include "game/protocol/RoomReference.h"

#include <stdexcept>
#include <string_view>
#include <utility>

namespace Korvadel {

namespace {

// Keeps the item counters and the total line in step with the local player's items. OnEnable
// caches the player's record, subscribes to additions, changes and removals, and draws once; each
// notification then goes through ItemsChange to updateItemsList, which recounts everything from
// the record. Counters are matched to categories by position, so CardsCategoryList has to follow
// the configuration's order.
void ReplaceAll(std::string& text, std::string_view placeholder, const std::string& value) {
    // The search resumes behind the inserted value, so a value that itself contained the
    // placeholder would not be replaced again.
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size())) {
        text.replace(at, placeholder.size(), value);
    }
}

} // namespace

void HudInventory::OnEnable() {
    if (RoomReference == nullptr || RoomReference->room == nullptr) {
        return;
    }
    PlayerState = RoomReference->GetLocalPlayer();
    if (PlayerState == nullptr) {
        engine::Log::Error("HudInventory: the local player is not in the room");
        return;
    }
    auto& items = PlayerState->items;
    _added =
        items.OnAdd.Subscribe([this](const std::string& id, std::int32_t held) { ItemsChange(id, held); });
    _changed =
        items.OnChange.Subscribe([this](const std::string& id, std::int32_t held) { ItemsChange(id, held); });
    _removed =
        items.OnRemove.Subscribe([this](const std::string& id, std::int32_t held) { ItemsChange(id, held); });
    // The subscriptions report later changes; this call draws what the player already holds.
    updateItemsList();
}

void HudInventory::OnDisable() {
    _added.Unsubscribe();
    _changed.Unsubscribe();
    _removed.Unsubscribe();
}

void HudInventory::ItemsChange(const std::string&, std::int32_t) {
    updateItemsList();
}

std::int32_t HudInventory::CountItems() const {
    std::int32_t count = 0;
    if (PlayerState != nullptr) {
        for (std::size_t i = 0; i < PlayerState->items.Count(); ++i) {
            count += PlayerState->items.At(i);
        }
    }
    return count;
}

void HudInventory::updateItemsList() {
    if (RoomReference == nullptr) {
        return;
    }
    const auto& config = RoomReference->ServerGameConfig;
    // Configuration order, every category from 0.
    std::vector<std::pair<std::string, std::int32_t>> counts;
    // Starting every category at 0 makes the counter of a category the player no longer holds
    // return to 0.
    for (const auto& [id, category] : config.categories) {
        counts.emplace_back(id, 0);
    }
    if (PlayerState != nullptr) {
        for (std::size_t i = 0; i < PlayerState->items.Count(); ++i) {
            // An item or category the configuration lacks ends the redraw here (the lookup throws).
            const std::string& category = config.items.at(PlayerState->items.KeyAt(i)).category;
            std::size_t k = 0;
            // Finds the category's position: with categories A, B, C and 2 held items of B, k
            // stops at 1 and counts[1] grows by 2.
            while (k < counts.size() && counts[k].first != category) {
                ++k;
            }
            if (k == counts.size()) {
                throw std::out_of_range("no configured category \"" + category + "\"");
            }
            counts[k].second += PlayerState->items.At(i);
        }
    }
    // Counting is finished before the first counter is touched, so a failed lookup above leaves
    // the old display whole.
    for (std::size_t k = 0; k < counts.size(); ++k) {
        if (k >= CardsCategoryList.size() || CardsCategoryList[k] == nullptr) {
            engine::Log::Error("HudInventory: no counter for the category \"{0}\"", counts[k].first);
            // Stopping here also leaves the total line as it was; counters before this position
            // are already updated.
            return;
        }
        CardsCategoryList[k]->Setup(counts[k].first, counts[k].second);
    }
    if (totalItemDisplay != nullptr) {
        // Works on a copy, so the format keeps its placeholders for the next redraw.
        std::string line = totalItemDisplayDefaultMessageFormat;
        ReplaceAll(line, "{current}", std::to_string(CountItems()));
        ReplaceAll(line, "{total}", std::to_string(config.gameParameters.itemLimit));
        totalItemDisplay->text = std::move(line);
    }
}

} // namespace Korvadel
