// MatchReporter: prints what a player would see at each state change (connection state, turn and phase,
// end of match) as lines on stdout, counts the matches played and ends the run after the last one, or
// with the reason when the run cannot go on.
#pragma once

#include "engine/Component.h"
#include "game/protocol/GameEvent.h"
#include "game/protocol/NetworkEvent.h"
#include "net/schema/Record.h"
#include "net/schema/Signal.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Korvadel::Scripts::Networking {
struct RoomReference;
} // namespace Korvadel::Scripts::Networking

namespace Korvadel {

// What the run came to: set once, when the reporter asks the engine to stop.
struct AutoplayResult {
    bool finished = false;
    int exitCode = 0;
    std::string reason;    // empty on success
    int matchesPlayed = 0; // kept up to date while the run goes on
};

// Lives on an object kept across scene loads; every channel it listens to is set before it is active.
// Lines (all start with "[play] "):
//   [play] connected to the game server                        each time a connection handler connects
//   [play] connection <State>                                  every connection state entered
//   [play] scene <Name> loaded | unloaded                       the screens changing
//   [play] turn <n> <PHASE> money $<m> gas <g>[, going to <place>]   every phase change; in LOCK and
//                                                              ACTION the place chosen ("going to
//                                                              the gas station") or "going nowhere"
//   [play] match <k> ended: turns <t>, rank <r> of <p>, money $<m>, items held <h>, discarded <d>
//                                                              one summary line per match: the units
//                                                              held at the end, and those that left
//                                                              the bag other than by a sale
//   [play] match lost: <reason>                                a match that started and did not count: its
//                                                              room went away before the end, or the
//                                                              server took the player out of it
//   [play] error: <reason>                                     a connection or room failure (once per reason)
//   [play] reconnecting: <reason>                              the running match's connection was lost
//                                                              (or its state missed a frame)
//   [play] back in the match after <s> s: money $<m>, items held <n>
//                                                              the seat was taken back, with its figures
//                                                              in the fresh full state
//   [play] reconnection failed: <reason>                       it was not: back to the lobby (an unattended
//                                                              run whose state missed a frame then ends)
//   [play] stopped at turn <n> <PHASE>                          where stopAtPhase ends the run
//   [play] failed: <reason>                                    an unattended run cannot reach the end
//                                                              (or a join by code was refused)
//   [play] friends code <CODE>                                 a private match's code, once the server
//                                                              told it
class MatchReporter : public engine::Component {
public:
    Scripts::Networking::RoomReference* roomReference = nullptr;
    Scripts::NotificationSystem::GameEvent* enterOutState = nullptr;
    Scripts::NotificationSystem::GameEvent* enterLoadingState = nullptr;
    Scripts::NotificationSystem::GameEvent* enterWaitingState = nullptr;
    Scripts::NotificationSystem::GameEvent* enterEndedState = nullptr;
    Scripts::NotificationSystem::GameEvent* enterDisconnected = nullptr;
    Scripts::NotificationSystem::GameEvent* enterPlayingState = nullptr;
    Scripts::NotificationSystem::NetworkEvent* onClientOpen = nullptr;
    Scripts::NotificationSystem::NetworkEvent* onClientError = nullptr;
    Scripts::NotificationSystem::NetworkEvent* onClientClose = nullptr; // a close no error explained is one
    Scripts::NotificationSystem::NetworkEvent* onRoomError = nullptr;

    int matchesToPlay = 0;      // > 0: stop after this many matches, back in the lobby; 0: never stop
    bool driverRetries = false; // an autoplay driver retries failed joins (and calls GiveUp)
    // Non-empty: end the run (exit code 0) in the first frame of this phase of stopAtTurn (or later)
    // in which the game controller's turn change is over: the frame a screenshot is to show.
    std::string stopAtPhase;
    int stopAtTurn = 1;
    bool unattended = false;          // nobody watches: a failure (or a stall) ends the run with its reason
    double stallSeconds = 180.0;      // wall-clock seconds without any state change before giving up
    std::ostream* out = nullptr;      // where the lines go; null: stdout
    AutoplayResult* result = nullptr; // filled when the run ends (may be null)

    int matchesPlayed() const { return _matchesPlayed; }
    // How many times a match reached Playing: the driver's failure count starts again from each.
    int matchesStarted() const { return _matchesStarted; }
    // Matches that reached Playing and were lost (see "match lost") since a match last counted, and
    // the reason of the last one: the driver stops joining after a few.
    int matchesLostInARow() const { return _lostInARow; }
    const std::string& lastLoss() const { return _lastLoss; }
    // The last connection or room failure reported, in the words of its line; empty if none.
    const std::string& lastFailure() const { return _lastFailure; }
    // A failure the driver met on screen (a stalled match it left): reported as the network's are.
    void ReportFailure(std::string reason) { OnFailure(std::move(reason)); }
    // Ends an unattended run as failed with `reason` (the driver's last word after its retries).
    void GiveUp(std::string reason) { Finish(1, std::move(reason)); }

protected:
    void Awake() override;
    void Update(float dt) override;

private:
    void Listen(Scripts::NotificationSystem::GameEvent* channel, std::string_view stateName);
    void OnState(std::string_view stateName);
    void OnMatchStateChanged(net::schema::ChangeList changes);
    void OnGameChanged(net::schema::ChangeList changes);
    void MatchEnded();
    void OnConnected();
    // A connection or room failure: printed once per distinct reason; ends an unattended run at once
    // unless the driver retries.
    void OnFailure(std::string reason);
    void Print(const std::string& line);
    void Finish(int exitCode, std::string reason);
    void Progress() { _lastProgress = std::chrono::steady_clock::now(); }
    void ReportFriendsCode();

    void ReportScenes();
    // Follows the local player's item map from the match start: a count that falls outside a visit
    // to the buyers is a discard (the player's own, or the server's at the end of the action).
    void FollowItems();
    void OnItemCount(const std::string& itemId, std::int32_t held);
    void StopAtPhase();
    void LoseMatch(std::string reason);
    // Follows RoomReference::reconnecting: its lines, and the new room's state once the seat is back.
    void FollowReconnection();

    std::vector<std::string> _scenes; // loaded scene names, as last reported
    net::schema::Subscription _matchSubscription;
    net::schema::Subscription _gameSubscription;
    net::schema::Subscription _itemsAdded;
    net::schema::Subscription _itemsChanged;
    std::map<std::string, std::int32_t> _itemCounts; // the local player's, as last seen
    int _discarded = 0;                              // units discarded this match
    std::chrono::steady_clock::time_point _lastProgress;
    std::string _state = "Out";
    int _matchesPlayed = 0;
    int _matchesStarted = 0;
    std::string _lastFailure;
    std::string _reportedCode;          // the last friends code printed
    bool _failedSinceConnected = false; // a failure was reported since the last connection opened
    int _turnsSeen = 0;
    bool _inMatch = false;
    bool _playing = false; // the followed match reached Playing and has neither counted nor been lost
    int _lostInARow = 0;
    std::string _lastLoss;
    bool _waitingForLobby = false; // the last match ended; the run stops once the lobby has reconnected
    bool _reconnecting = false;
    int _reconnectsGivenUp = 0;
    bool _reconnectResync = false;
    std::chrono::steady_clock::time_point _reconnectStarted;
    std::string _followedRoom; // the id of the room whose match is followed
};

} // namespace Korvadel
