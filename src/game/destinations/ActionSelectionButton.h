// ActionSelectionButton: a map control that opens a scene popup during the decision phase while the
// local player has not chosen a destination yet.
#pragma once

#include "engine/Component.h"

namespace Korvadel::Scripts::Networking {
struct RoomReference;
} // namespace Korvadel::Scripts::Networking

namespace engine {
class GameObject;
}

namespace Korvadel {

class ActionSelectionButton : public engine::Component {
public:
    engine::GameObject* popup = nullptr;
    Scripts::Networking::RoomReference* RoomReference = nullptr;

    // Bound to a control in the scene.
    void OpenPopup();
};

} // namespace Korvadel
