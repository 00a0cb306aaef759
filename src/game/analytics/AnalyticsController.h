// AnalyticsController: the shared event builder of the match: reads the room at the moment of each call,
// builds the event (MatchEvents) and hands it to the analytics client.
#pragma once

#include "engine/Event.h"
#include "game/analytics/AnalyticsEvent.h"
#include "game/analytics/MatchEvents.h"

#include <cstdint>
#include <optional>
#include <string>

namespace analytics {
class AnalyticsClient;
}

namespace Korvadel::Scripts::Networking {
struct RoomReference;
}

namespace Korvadel::Networking {

class AnalyticsController {
public:
    // The one instance of the current engine's run (the asset named "AnalyticsController"); throws
    // std::logic_error without an engine.
    static AnalyticsController& Get();

    std::string buyerUsed;                   // the last sale's buyer id; emptied after each "turn_finished"
    std::int32_t buyerTotalValue = 0;        // the sell popup's last total, bonus and boosts included
    std::int32_t buyerTotalValueNoBoost = 0; // the same items' whole values only
    Scripts::Networking::RoomReference* roomReference = nullptr; // set by the game session
    analytics::AnalyticsClient* client = nullptr;                // null: events go nowhere

    // Raised with every event handed to the client, after it was handed on.
    engine::Event<const AnalyticsEvent&> EventLogged;

    void OnMatchStarted();
    void OnTurnFinished(); // "turn_finished", then "auction_ignored" when due
    void OnTurnStarted();
    void OnAuctionStarted();
    void OnAuctionFinished();
    void OnAuctionIgnored();
    void OnPlayerChooseLock();
    void OnPlayerChooseNoLock();
    void OnPlayerLocked();
    void OnMatchFinished();

    std::int32_t CountNonBotPlayers() const;
    std::int32_t CountPlayersInAuction() const;
    std::int32_t GetAuctionVisibleValue() const;
    std::int32_t GetAuctionHiddenValue() const;
    std::string GetAuctionTurnsString() const;

    void Send(const AnalyticsEvent& event);

private:
    // The room's facts, or nothing (with an error line naming `operation`) without a joined room.
    std::optional<MatchFacts> Facts(const char* operation) const;
    template <class Build>
    void Run(const char* operation, Build build);
};

} // namespace Korvadel::Networking
