// MatchEvents: builds every match event from the facts of the moment and the game configuration.
// Plain logic without engine calls: AnalyticsController reads the facts and hands the events on.
// Every event of a turn carries its "current_turn" as the room's turn number, the one the turn strip
// shows.
#pragma once

#include "game/analytics/AnalyticsEvent.h"
#include "game/analytics/MatchFacts.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Korvadel::Scripts::Networking {
struct ServerGameConfig;
}

namespace Korvadel::Networking {

using Scripts::Networking::ServerGameConfig;

// The sell popup's last sale, as AnalyticsController keeps it.
struct SaleFacts {
    std::string buyerUsed;                   // empty: no sale since the last "turn_finished"
    std::int32_t buyerTotalValue = 0;        // bonus and boosts included
    std::int32_t buyerTotalValueNoBoost = 0; // the items' whole values only
};

class MatchEvents {
public:
    // Every builder that needs the local player throws std::runtime_error when the room has none.
    static AnalyticsEvent MatchStarted(const MatchFacts& facts, const ServerGameConfig& config,
                                       std::int32_t avatarIndex);
    // "turn_finished", and "auction_ignored" after it when the auction was open and nobody went. A sale
    // to a buyer the configuration lacks reports a "combo_bonus_value" of 0. `facts` are the finished
    // turn's: its number and the actions as they were chosen, the rest of the records as they are now.
    static std::vector<AnalyticsEvent> TurnFinished(const MatchFacts& facts, const ServerGameConfig& config,
                                                    const SaleFacts& sale);
    // "turn_started" for the turn `facts` are in: the state as the frame that started it left it. It
    // lists every category's boosts as "<category id>_boost_count", named by BoostCountName.
    static AnalyticsEvent TurnStarted(const MatchFacts& facts, const ServerGameConfig& config);
    static AnalyticsEvent AuctionIgnored(const MatchFacts& facts);
    // Nothing unless the local player is at the auction with other than exactly one bidder.
    static std::optional<AnalyticsEvent> AuctionStarted(const MatchFacts& facts,
                                                        const ServerGameConfig& config);
    static std::optional<AnalyticsEvent> AuctionFinished(const MatchFacts& facts,
                                                         const ServerGameConfig& config);
    static AnalyticsEvent PlayerChooseLock(const MatchFacts& facts);
    static AnalyticsEvent PlayerChooseNoLock(const MatchFacts& facts);
    static AnalyticsEvent PlayerLocked(const MatchFacts& facts);
    static AnalyticsEvent MatchFinished(const MatchFacts& facts, const ServerGameConfig& config);

    // The boost parameter of a category: "<id>_boost_count" when that is a valid parameter name that
    // `taken` lacks; else the id with every character other than an ASCII letter, digit or '_' as '_',
    // after "c_" when it would not start with a letter or would take a reserved prefix (google_, ga_,
    // firebase_), cut so that the name keeps within 40 characters, with "_2", "_3", ... before
    // "_boost_count" while `taken` holds the name.
    static std::string BoostCountName(const std::string& categoryId, const std::vector<std::string>& taken);

    static std::int32_t CountNonBotPlayers(const MatchFacts& facts);
    static std::int32_t CountPlayersInAuction(const MatchFacts& facts);
    static std::int32_t GetAuctionVisibleValue(const MatchFacts& facts, const ServerGameConfig& config);
    static std::int32_t GetAuctionHiddenValue(const MatchFacts& facts, const ServerGameConfig& config);
    // [3, 6, 9] -> "[ 3 ,6 ,9]", [4] -> "[ 4]", [] -> "[ ]".
    static std::string GetAuctionTurnsString(const std::vector<std::int32_t>& auctionTurns);
};

} // namespace Korvadel::Networking
