// TurnDoings: what each player did in the last finished turn, in the words of the turn end summary:
// the place and its outcome ("SOLD $210", "NO SALE", "WON THE LOT", "NO LOT" for a bid that lost,
// "PASSED" for no bid, "LOCKED OUT", "STAYED OUT").
#pragma once

#include "engine/Component.h"
#include "net/schema/Signal.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Korvadel::Scripts::Networking {
struct RoomReference;
} // namespace Korvadel::Scripts::Networking

namespace Korvadel {

// One in the game scene, following every frame the room applies. The frame that starts a turn clears
// every player's action at once (and may still carry the last sale of the turn before), so the turn's
// destinations are kept from the frames before and settled against the money that frame brings.
class TurnDoings : public engine::Component {
public:
    Scripts::Networking::RoomReference* roomReference = nullptr;

    // The words for `playerId` in the last finished turn; none before the first turn has ended, or for
    // a player who was not in it.
    std::optional<std::string> WordsFor(const std::string& playerId) const;
    // Reads the frame the room just applied.
    void Follow();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    struct Doing {
        std::string id;
        std::string action;
        bool locked = false;
        bool acting = false;            // the action phase was seen
        std::int32_t moneyAtAction = 0; // when it was
        std::int32_t topBid = 0;        // the highest bid the auction showed for the player
        std::string words;              // once the turn is over
    };

    void FinishTurn();
    static std::string AuctionWords(const Doing& doing, const std::string& winner);

    std::int32_t _turnNumber = 0;
    std::vector<Doing> _turn; // the turn under way
    std::vector<Doing> _last; // the last finished one
    net::schema::Subscription _frames;
};

} // namespace Korvadel
