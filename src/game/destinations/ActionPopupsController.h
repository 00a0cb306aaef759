// ActionPopupsController: opens the local player's action popup when the action phase begins: the
// popup of the destination in its `action`, or the locked-player popup when another player locked it.
#pragma once

#include "engine/Component.h"
#include "engine/Template.h"

class PlayerState;

namespace Korvadel::Scripts::Networking {
struct RoomReference;
} // namespace Korvadel::Scripts::Networking

namespace engine {
class GameObject;
} // namespace engine

namespace Korvadel {

// A template with no builder stands for a popup the scene does not have: choosing it opens nothing.
class ActionPopupsController : public engine::Component {
public:
    engine::Template actionDumpsterPopup;
    engine::Template actionGasPopup;
    engine::Template actionSpecialistPopup;
    engine::Template actionBuyerPopup;
    engine::Template actionAuctionPopup;
    engine::Template lockedPopup; // carries a BlockedPopup
    Scripts::Networking::RoomReference* RoomReference = nullptr;
    // The live synchronized record of the local player: its `locked` and `action` are the server's
    // current values whenever the dispatch runs.
    PlayerState* playerState = nullptr;

    // The popup of the local player's action: the locked popup when `locked`, else by `action`
    // compared exactly; no popup (and nothing logged) for any other action, the empty one included.
    // The dumpster and the auction also lock the inventory drawer. Returns the popup opened, if any.
    engine::GameObject* OpenActionPopup();
    // A new instance of `popupTemplate` under this object, active. Every call makes a new one.
    engine::GameObject* InstantiatePopup(const engine::Template& popupTemplate);
    void Connect(PlayerState* state) { playerState = state; }

protected:
    void Start() override;
};

} // namespace Korvadel
