// TurnItem: one turn row of the turn end popup, with the marker of an auction turn.
#pragma once

#include "engine/Component.h"

namespace engine {
class GameObject;
}

namespace Korvadel {

class TurnItem : public engine::Component {
public:
    engine::GameObject* auctionIcon = nullptr;
    engine::GameObject* auctionText = nullptr;

    void EnableAuction();  // shows both markers
    void DisableAuction(); // hides both markers
};

} // namespace Korvadel
