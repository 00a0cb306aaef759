// HudInventory: the bottom HUD's count of the local player's items: one counter per configured category
// and the total against the item limit, redrawn whenever the player's item map changes.
#pragma once

#include "engine/Component.h"
#include "net/schema/Signal.h"

#include <cstdint>
#include <string>
#include <vector>

class PlayerState;

namespace engine {
class Label;
} // namespace engine

namespace Korvadel::Scripts::Networking {
struct RoomReference;
} // namespace Korvadel::Scripts::Networking

namespace Korvadel {

class HudInventoryCategory;

// Lifecycle: while active (and a room is joined) it follows the local player's `items`: OnEnable caches
// the record, subscribes and redraws; OnDisable unsubscribes. With no room at activation nothing is
// drawn until it becomes active again with one. The total line only reports the numbers, also above
// the limit: discarding is the discard interface's.
class HudInventory : public engine::Component {
public:
    Scripts::Networking::RoomReference* RoomReference = nullptr;
    std::vector<HudInventoryCategory*> CardsCategoryList; // one per configured category, in order
    ::PlayerState* PlayerState = nullptr;                 // the local player's record, cached
    engine::Label* totalItemDisplay = nullptr;
    // Every "{current}" becomes the item count and every "{total}" the item limit.
    std::string totalItemDisplayDefaultMessageFormat = "{current}/{total}";

    void updateItemsList();
    // The sum of every count in the cached record's `items` (0 without a record).
    std::int32_t CountItems() const;
    // The handler of the item map's notifications: a redraw, whatever changed.
    void ItemsChange(const std::string& sender, std::int32_t change);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    net::schema::Subscription _added;
    net::schema::Subscription _changed;
    net::schema::Subscription _removed;
};

} // namespace Korvadel
