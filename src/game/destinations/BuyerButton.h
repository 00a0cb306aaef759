// BuyerButton: one offered buyer in the sell popup: its portrait and wanted categories, what it would
// pay for the best combination the local player can put together, and the press that selects it.
#pragma once

#include "engine/Component.h"

#include <cstdint>
#include <string_view>

namespace engine {
class Button;
class Label;
} // namespace engine

namespace Korvadel::Scripts::Networking {
struct RoomReference;
} // namespace Korvadel::Scripts::Networking

namespace Korvadel {

class BuyerMapIndicator;
class BuyerPopup;

class BuyerButton : public engine::Component {
public:
    std::int32_t buyerIndex = 0; // the buyer's position in buyersState.buyers (key "0", "1", ...)
    Scripts::Networking::RoomReference* roomReference = nullptr;
    ::Korvadel::BuyerMapIndicator* BuyerMapIndicator = nullptr;
    ::Korvadel::BuyerPopup* BuyerPopup = nullptr; // set by the popup
    engine::Button* button = nullptr;             // taken from this object at set-up
    bool IsActive = false;                        // enabled at the last set-up
    engine::Label* priceText = nullptr;

    // Profile, offer (a plain number) and the enabled state. A buyer the configuration does not know
    // throws from the profile step, before either figure changes.
    void SetupBuyer(std::int32_t index, std::string_view buyerId);
    // The offer for the best combination; 0 with "Invalid Buyer ID! <id>" logged for an unknown buyer.
    std::int32_t GetOfferPrice(std::string_view buyerId) const;
    // False, with the same line logged, for an unknown buyer.
    bool HasItemsForAllCategories(std::string_view buyerId) const;
    void OnClick();
};

} // namespace Korvadel
