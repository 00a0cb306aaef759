// AuctionButton: the companion of the auction's destination button: opens the destination only on the
// configured auction turns and while the local player has money, and tells the player why it is closed.
#pragma once

#include "engine/Component.h"

#include <string>

namespace Korvadel::Scripts::Networking {
struct RoomReference;
} // namespace Korvadel::Scripts::Networking

namespace engine {
class GameObject;
} // namespace engine

namespace Korvadel {

class LocationButton;

// Lives on the auction place next to its LocationButton; the scene binds AfterUpdate to the button's
// afterUpdateButtonState, so the gate follows every refresh of the button (each decision phase).
class AuctionButton : public engine::Component {
public:
    static constexpr const char* NoMoneyText = "NO MONEY";
    static constexpr const char* ClosedText = "AUCTION IS CLOSED";

    Scripts::Networking::RoomReference* roomReference = nullptr;
    LocationButton* locationButton = nullptr; // whose additionalCondition this sets
    std::string defaultNoGasString;           // the refusal text the button had when this was created
    LocationButton* button = nullptr;         // the LocationButton on this object; gets the texts
    engine::GameObject* todayBadge = nullptr; // optional: "AUCTION TODAY", shown in auction turns

    void AfterUpdate();
    // The configuration's auctionTurns holds this turn's number.
    bool IsAuctionTurn() const;

protected:
    void Awake() override;
};

} // namespace Korvadel
