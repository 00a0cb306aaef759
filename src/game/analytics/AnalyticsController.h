// AnalyticsController: the shared event builder of the match: reads the room at the moment of each call,
// builds the event (MatchEvents) and hands it to the analytics client.
#pragma once

#include "engine/Event.h"
#include "game/analytics/AnalyticsEvent.h"
#include "game/analytics/MatchEvents.h"
#include "game/analytics/TurnSnapshot.h"
#include "net/schema/Signal.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace analytics {
class AnalyticsClient;
}

namespace Korvadel::Scripts::Networking {
struct RoomReference;
class GameRoom;
} // namespace Korvadel::Scripts::Networking

namespace Korvadel::Networking {

class AnalyticsController {
public:
    // The one instance of the current engine's run (the asset named "AnalyticsController"); throws
    // std::logic_error without an engine.
    static AnalyticsController& Get();

    // The last sale sent: its buyer id (emptied after each "turn_finished"), the local player's money
    // when it was sent, the sell popup's total (bonus and boosts included) and the same items' whole
    // values only. The turn's end reports the sale with what the server settled (the money it added
    // since), and not at all when the server added nothing.
    std::string buyerUsed;
    std::int32_t buyerMoneyBefore = 0;
    std::int32_t buyerTotalValue = 0;
    std::int32_t buyerTotalValueNoBoost = 0;
    Scripts::Networking::RoomReference* roomReference = nullptr; // set by the game session
    analytics::AnalyticsClient* client = nullptr;                // null: events go nowhere

    // Raised with every event handed to the client, after it was handed on.
    engine::Event<const AnalyticsEvent&> EventLogged;

    // Keeps the finished turn's facts from then on: called by the game controller when the match loads,
    // it follows the room's frames until the next call (null: none). A seat taken back follows the new
    // room of the same match (the same room id): the events already logged in that match stay logged,
    // so none of them goes out twice, whatever the call points of the rebuilt scene hear again.
    void FollowTurns(Scripts::Networking::GameRoom* room);

    void OnMatchStarted();
    // "turn_finished" for the turn the new one replaces, then "auction_ignored" when due; nothing when no
    // turn was played yet (the first decision phase) or its end was reported already.
    void OnTurnFinished();
    void OnTurnStarted(); // the turn the room is in now, once per turn
    void OnAuctionStarted();
    void OnAuctionFinished();
    void OnAuctionIgnored();
    void OnPlayerChooseLock();
    void OnPlayerChooseNoLock();
    void OnPlayerLocked();
    // "turn_finished" for the last turn (no decision phase follows it), then "match_finished".
    void OnMatchFinished();

    std::int32_t CountNonBotPlayers() const;
    std::int32_t CountPlayersInAuction() const;
    std::int32_t GetAuctionVisibleValue() const;
    std::int32_t GetAuctionHiddenValue() const;
    std::string GetAuctionTurnsString() const;

    void Send(const AnalyticsEvent& event);

    // The player's choice, kept in the stored settings and applied to the client from its next event:
    // off deletes what is queued. CollectionEnabled() reads the stored choice (on by default).
    void SetCollectionEnabled(bool enabled);
    static bool CollectionEnabled();

private:
    // The room's facts, or nothing (with an error line naming `operation`) without a joined room.
    std::optional<MatchFacts> Facts(const char* operation) const;
    // A room is joined; if not, an error line names `operation`.
    bool Joined(const char* operation) const;
    template <class Build>
    void Run(const char* operation, Build build);
    // The turn of the room's frame before this one, when its end is still to be reported; atTurnChange:
    // only if this frame started another turn.
    void ReportFinishedTurn(const char* operation, bool atTurnChange);
    // Sends `event` unless this match logged it already: each of the match's events goes out once per
    // turn (`turn`: 0 for the match's own). False when it had gone out.
    bool SendOnce(const AnalyticsEvent& event, std::int32_t turn);

    TurnSnapshot _turn;
    std::string _matchRoomId;                             // the match the ledger is of
    std::set<std::pair<std::string, std::int32_t>> _sent; // its events logged: name and turn
    net::schema::Subscription _frames;
};

} // namespace Korvadel::Networking
