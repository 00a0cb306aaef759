// ReconnectingOverlay: "Reconnecting..." over the game while the connection of the running match is lost,
// with the seconds the server still holds the seat; it takes every press meanwhile.
#pragma once

#include "engine/Component.h"

namespace engine {
class GameObject;
class Label;
} // namespace engine

namespace Korvadel {

namespace Scripts::Networking {
struct RoomReference;
} // namespace Scripts::Networking

// Lives on an always active object of the game scene; shows `overlay` exactly while
// RoomReference::reconnecting holds.
class ReconnectingOverlay : public engine::Component {
public:
    Scripts::Networking::RoomReference* roomReference = nullptr;
    engine::GameObject* overlay = nullptr; // a popup root: dims the scene and takes every press
    engine::Label* countdown = nullptr;    // optional: "Your seat is kept for 27 s"

protected:
    void Update(float dt) override;

private:
    int _shownSeconds = -1;
};

} // namespace Korvadel
