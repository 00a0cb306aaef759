// SpecialistIndicator: the map badge over the specialist's workshop: the category the specialist
// improves this turn.
#pragma once

#include "engine/Component.h"

namespace Korvadel::Scripts::Networking {
struct RoomReference;
} // namespace Korvadel::Scripts::Networking

namespace engine {
class GameObject;
} // namespace engine

namespace Korvadel {

class BuyerMapIndicatorCategoryBadge;

// Refreshed by the game controller at the match load and at the end of every turn change.
class SpecialistIndicator : public engine::Component {
public:
    Scripts::Networking::RoomReference* RoomReference = nullptr;
    BuyerMapIndicatorCategoryBadge* categoryIndicator = nullptr;
    // Optional: the badge's object, shown only while the specialist deals in a category (not before
    // the match has one).
    engine::GameObject* badgeObject = nullptr;

    void updateSpecialist();
};

} // namespace Korvadel
