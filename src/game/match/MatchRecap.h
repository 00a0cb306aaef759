// MatchRecap: what the local player did over the match that the result screen recalls: the best sale
// and the lots won at the auction.
#pragma once

#include "engine/Component.h"
#include "net/schema/Signal.h"

#include <cstdint>
#include <string>

namespace Korvadel::Scripts::Networking {
struct RoomReference;
} // namespace Korvadel::Scripts::Networking

namespace Korvadel {

// One in the game scene, following every frame the room applies. A sale is the money the player gains
// at the buyers in an action phase; the frame that starts the next turn may carry the last sale of the
// one before, so the rise is read against the previous frame's phase and action. A lot is counted when
// the auction names the player its winner.
class MatchRecap : public engine::Component {
public:
    Scripts::Networking::RoomReference* roomReference = nullptr;

    std::int32_t BestSale() const { return _bestSale; } // 0: nothing sold
    std::int32_t LotsWon() const { return _lotsWon; }

    // Reads the frame the room just applied.
    void Follow();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    std::int32_t _bestSale = 0;
    std::int32_t _lotsWon = 0;
    bool _seen = false;
    std::int32_t _money = 0;
    bool _selling = false; // the last frame was an action phase at the buyers
    std::string _winner;   // the auction's winner as the last frame left it
    net::schema::Subscription _frames;
};

} // namespace Korvadel
