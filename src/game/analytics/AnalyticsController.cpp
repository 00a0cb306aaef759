// AnalyticsController: the call points of the match and the hand-over to the analytics client.
#include "game/analytics/AnalyticsController.h"

#include "analytics/AnalyticsClient.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/StoredSettings.h"
#include "game/profile/SettingsKeys.h"
#include "game/protocol/GameRoom.h"
#include "game/protocol/RoomReference.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace Korvadel::Networking {

// Turns moments of a match into analytics events. Most call points go through Run, which reads the
// room's facts and catches failures, then build an event with MatchEvents and pass it to SendOnce,
// which drops repeats before Send delivers it. FollowTurns must be given the room first, because
// ReportFinishedTurn describes a turn from what was held in _turn while it was played. The buyer
// fields are filled in before the turn ends and used up by that report.
AnalyticsController& AnalyticsController::Get() {
    return engine::Engine::Require().GetService<AnalyticsController>();
}

std::optional<MatchFacts> AnalyticsController::Facts(const char* operation) const {
    // Joined has already logged the reason when this returns empty, so callers stay silent about
    // it.
    if (!Joined(operation)) {
        return std::nullopt;
    }
    return MatchFacts::Read(*roomReference);
}

// Analytics never end the caller's work: a failure (no local player, an unknown id in the
// configuration) is logged with the operation's name and the event is not sent.
template <class Build>
void AnalyticsController::Run(const char* operation, Build build) {
    // Reading the facts sits inside the try as well, so a failure there is logged like one in the
    // builder. Only exceptions derived from std::exception are caught.
    try {
        std::optional<MatchFacts> facts = Facts(operation);
        if (facts) {
            build(*facts, roomReference->ServerGameConfig);
        }
    } catch (const std::exception& e) {
        engine::Log::Error("AnalyticsController.{0}: {1}", operation, e.what());
    }
}

void AnalyticsController::Send(const AnalyticsEvent& event) {
    // Without a client the event still reaches the EventLogged listeners.
    if (client != nullptr) {
        client->LogEvent(event.name, event.parameters);
    }
    EventLogged.Invoke(event);
}

bool AnalyticsController::SendOnce(const AnalyticsEvent& event, std::int32_t turn) {
    // Needs a joined room; the callers get here through Run, which has checked it.
    const std::string& roomId = roomReference->room->RoomId();
    // A new room id starts a new match, so the record of sent events is emptied and the same turn
    // numbers can be reported again.
    if (roomId != _matchRoomId) {
        _matchRoomId = roomId;
        _sent.clear();
    }
    // The key is the event name plus the turn: a second event of the same name in turn 3 is
    // refused, while turn 4 accepts it. The key is recorded before sending, so a send that throws
    // is not repeated.
    if (!_sent.emplace(event.name, turn).second) {
        engine::Log::Info("AnalyticsController: {0} of turn {1} was logged already in this match", event.name,
                          turn);
        return false;
    }
    Send(event);
    return true;
}

void AnalyticsController::SetCollectionEnabled(bool enabled) {
    if (enabled == CollectionEnabled()) {
        return; // the popup setting its toggle from the stored choice
    }
    // The stored flag is inverted: 1 means off. A player who never chose has no value, which reads
    // as 0 and so counts as on.
    engine::StoredSettings::SetInt(SettingsKeys::AnalyticsOff, enabled ? 0 : 1);
    if (enabled) {
        engine::Log::Info("Analytics switched on by the player");
    } else {
        engine::Log::Info("Analytics switched off by the player: the queued events are deleted");
    }
    if (client != nullptr) {
        client->SetAnalyticsCollectionEnabled(enabled);
    }
}

bool AnalyticsController::CollectionEnabled() {
    return engine::StoredSettings::GetInt(SettingsKeys::AnalyticsOff, 0) != 1;
}

void AnalyticsController::OnMatchStarted() {
    Run("OnMatchStarted", [&](const MatchFacts& facts, const ServerGameConfig& config) {
        SendOnce(MatchEvents::MatchStarted(facts, config,
                                           engine::StoredSettings::GetInt(SettingsKeys::AvatarIndex, 0)),
                 0);
    });
}

void AnalyticsController::FollowTurns(Scripts::Networking::GameRoom* room) {
    // The old subscription goes first, so its captured room pointer is not used once another room,
    // or none, is followed.
    _frames.Unsubscribe();
    _turn.Reset(room);
    if (room == nullptr) {
        return;
    }
    // Takes in the room's present state at once instead of waiting for the next applied frame.
    _turn.Refresh(*room);
    _frames = room->FrameApplied.Subscribe([this, room] { _turn.Refresh(*room); });
}

bool AnalyticsController::Joined(const char* operation) const {
    if (roomReference == nullptr || roomReference->room == nullptr) {
        engine::Log::Error("AnalyticsController.{0}: no room is joined", operation);
        return false;
    }
    return true;
}

void AnalyticsController::ReportFinishedTurn(const char* operation, bool atTurnChange) {
    // The sale belongs to the turn the room is finishing: it is not carried into the next one, even
    // when this turn's event cannot be built.
    SaleFacts sale{std::exchange(buyerUsed, std::string()), buyerTotalValue, buyerTotalValueNoBoost};
    if (!_turn.Holds(roomReference->room)) {
        engine::Log::Error("AnalyticsController.{0}: the room's turns were not followed", operation);
        return;
    }
    // With turn 4 held, a turn change is reported only once the room's state shows another number,
    // such as 5. At the match's end the number need not move, so atTurnChange is false and turn 4
    // is reported as it stands.
    if (_turn.TurnNumber() < 1 || _turn.TurnNumber() == _turn.reportedTurn ||
        (atTurnChange && roomReference->room->State().matchState.turnNumber == _turn.TurnNumber())) {
        return; // no turn was played yet, its end went out already, or the same turn goes on
    }
    Run(operation, [&](MatchFacts& facts, const ServerGameConfig& config) {
        // Must come before the facts are used: the turn number and the local player's money below
        // are read after the held turn has been applied.
        _turn.ApplyTo(facts);
        // Marked before the events are built, so a turn whose building throws is not tried again.
        _turn.reportedTurn = facts.turnNumber;
        if (const PlayerFacts* local = facts.LocalPlayer(); local != nullptr && !sale.buyerUsed.empty()) {
            // Nothing but the sale moves the money from the press to the turn's end.
            sale.buyerTotalValue = local->money - buyerMoneyBefore;
            // With 50 before the press, 80 at the turn's end gives a sale of 30; 50 gives 0, and
            // the buyer is cleared so that no sale is reported.
            if (sale.buyerTotalValue <= 0) {
                engine::Log::Info("AnalyticsController.{0}: the server did not take the sale to buyer {1}: "
                                  "not reported",
                                  operation, sale.buyerUsed);
                sale.buyerUsed.clear();
            }
        }
        const auto events = MatchEvents::TurnFinished(facts, config, sale);
        const auto& reported = events.front().parameters;
        const bool saleReported = std::any_of(reported.begin(), reported.end(),
                                              [](const auto& p) { return p.name == "combo_sold_id"; });
        // An unknown buyer is only logged; the event is still sent.
        if (saleReported && !config.buyers.Contains(sale.buyerUsed)) {
            engine::Log::Error("AnalyticsController.{0}: no buyer \"{1}\" in the configuration", operation,
                               sale.buyerUsed);
        }
        // If the turn's end was already logged, the events that accompany it are skipped too.
        if (!SendOnce(events.front(), facts.turnNumber)) {
            return;
        }
        for (std::size_t i = 1; i < events.size(); ++i) {
            SendOnce(events[i], facts.turnNumber); // "auction_ignored"
        }
    });
}

void AnalyticsController::OnTurnFinished() {
    // Checked here because ReportFinishedTurn reads roomReference before it reaches the check in
    // Run.
    if (Joined("OnTurnFinished")) {
        ReportFinishedTurn("OnTurnFinished", true);
    }
}

void AnalyticsController::OnTurnStarted() {
    Run("OnTurnStarted", [&](const MatchFacts& facts, const ServerGameConfig& config) {
        if (_turn.Holds(roomReference->room) && facts.turnNumber == _turn.startedTurn) {
            return; // the decision phase of a turn already started, heard again
        }
        auto event = MatchEvents::TurnStarted(facts, config);
        // Set only after the event was built, so if building throws, a later call in the same turn
        // can try again.
        _turn.startedTurn = facts.turnNumber;
        SendOnce(event, facts.turnNumber);
    });
}

void AnalyticsController::OnAuctionStarted() {
    Run("OnAuctionStarted", [&](const MatchFacts& facts, const ServerGameConfig& config) {
        // An empty result means there is nothing to report, and no key is recorded for the turn.
        if (auto event = MatchEvents::AuctionStarted(facts, config)) {
            SendOnce(*event, facts.turnNumber);
        }
    });
}

void AnalyticsController::OnAuctionFinished() {
    Run("OnAuctionFinished", [&](const MatchFacts& facts, const ServerGameConfig& config) {
        if (auto event = MatchEvents::AuctionFinished(facts, config)) {
            SendOnce(*event, facts.turnNumber);
        }
    });
}

void AnalyticsController::OnAuctionIgnored() {
    Run("OnAuctionIgnored", [&](const MatchFacts& facts, const ServerGameConfig&) {
        SendOnce(MatchEvents::AuctionIgnored(facts), facts.turnNumber);
    });
}

void AnalyticsController::OnPlayerChooseLock() {
    Run("OnPlayerChooseLock", [&](const MatchFacts& facts, const ServerGameConfig&) {
        SendOnce(MatchEvents::PlayerChooseLock(facts), facts.turnNumber);
    });
}

void AnalyticsController::OnPlayerChooseNoLock() {
    Run("OnPlayerChooseNoLock", [&](const MatchFacts& facts, const ServerGameConfig&) {
        SendOnce(MatchEvents::PlayerChooseNoLock(facts), facts.turnNumber);
    });
}

void AnalyticsController::OnPlayerLocked() {
    Run("OnPlayerLocked", [&](const MatchFacts& facts, const ServerGameConfig&) {
        SendOnce(MatchEvents::PlayerLocked(facts), facts.turnNumber);
    });
}

void AnalyticsController::OnMatchFinished() {
    if (!Joined("OnMatchFinished")) {
        return;
    }
    // The last turn goes out before the match's own event. If it was reported already,
    // reportedTurn stops it here.
    ReportFinishedTurn("OnMatchFinished", false);
    Run("OnMatchFinished", [&](const MatchFacts& facts, const ServerGameConfig& config) {
        // Turn 0 marks an event of the whole match, so it is sent once per room whatever the turn.
        SendOnce(MatchEvents::MatchFinished(facts, config), 0);
    });
}

std::int32_t AnalyticsController::CountNonBotPlayers() const {
    // Unlike Run, these getters catch nothing: an exception while reading the facts reaches the
    // caller. Without a joined room the result is 0.
    const auto facts = Facts("CountNonBotPlayers");
    return facts ? MatchEvents::CountNonBotPlayers(*facts) : 0;
}

std::int32_t AnalyticsController::CountPlayersInAuction() const {
    const auto facts = Facts("CountPlayersInAuction");
    return facts ? MatchEvents::CountPlayersInAuction(*facts) : 0;
}

std::int32_t AnalyticsController::GetAuctionVisibleValue() const {
    const auto facts = Facts("GetAuctionVisibleValue");
    return facts ? MatchEvents::GetAuctionVisibleValue(*facts, roomReference->ServerGameConfig) : 0;
}

std::int32_t AnalyticsController::GetAuctionHiddenValue() const {
    const auto facts = Facts("GetAuctionHiddenValue");
    return facts ? MatchEvents::GetAuctionHiddenValue(*facts, roomReference->ServerGameConfig) : 0;
}

std::string AnalyticsController::GetAuctionTurnsString() const {
    // Needs only the room reference, not a joined room, and falls back to an empty list of turns
    // without logging.
    return roomReference != nullptr ? MatchEvents::GetAuctionTurnsString(
                                          roomReference->ServerGameConfig.gameParameters.auctionTurns)
                                    : MatchEvents::GetAuctionTurnsString({});
}

} // namespace Korvadel::Networking
