// MatchReporter: the terminal view of a run and its end.
#include "game/autoplay/MatchReporter.h"

#include "game/protocol/GameRoom.h"
#include "game/protocol/RoomReference.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "game/match/GameController.h"
#include "game/players/Ranking.h"
#include "game/protocol/GameEventListener.h"
#include "game/protocol/NetworkEventListener.h"
#include "game/scenes/MapPlaces.h"

#include <fmt/format.h>

#include <algorithm>
#include <any>
#include <iostream>
#include <set>

namespace Korvadel {

using Scripts::NotificationSystem::GameEventListener;
using Scripts::NotificationSystem::NetworkArgs;
using Scripts::NotificationSystem::NetworkEventListener;
using Scripts::NotificationSystem::NetworkSender;

namespace {

// The pointer form of any_cast gives null instead of throwing when the event carries nothing or
// another type, so a failure without a text still gets a message.
std::string ErrorText(const NetworkArgs& args) {
    if (const auto* text = std::any_cast<std::string>(&args)) {
        return *text;
    }
    return "unknown error";
}

} // namespace

// Each channel that is set gets its own listener component on this object; a null one is skipped.
// The names handed to Listen are the very strings OnState compares with ("Playing", "Out",
// "Waiting"), so a change here must be made there too.
void MatchReporter::Awake() {
    Progress();
    Listen(enterOutState, "Out");
    Listen(enterLoadingState, "Loading");
    Listen(enterWaitingState, "Waiting");
    Listen(enterEndedState, "Ended");
    Listen(enterDisconnected, "Disconnected");
    Listen(enterPlayingState, "Playing");
    if (onClientOpen != nullptr) {
        auto* listener = gameObject()->AddComponent<NetworkEventListener>(*onClientOpen);
        listener->Response.AddListener([this](const NetworkSender&, const NetworkArgs&) { OnConnected(); });
    }
    if (onClientError != nullptr) {
        auto* listener = gameObject()->AddComponent<NetworkEventListener>(*onClientError);
        listener->Response.AddListener([this](const NetworkSender&, const NetworkArgs& args) {
            OnFailure("connection error: " + ErrorText(args));
        });
    }
    if (onClientClose != nullptr) {
        // A close follows every connection error; alone (a server that closes the socket it has just
        // opened) it is the failure.
        auto* listener = gameObject()->AddComponent<NetworkEventListener>(*onClientClose);
        listener->Response.AddListener([this](const NetworkSender&, const NetworkArgs& args) {
            if (!_failedSinceConnected) {
                // Arguments that hold no int leave the pointer null, and the code is then shown as
                // 0.
                const auto* code = std::any_cast<int>(&args);
                OnFailure(fmt::format("connection error: the server closed the connection (code {0})",
                                      code != nullptr ? *code : 0));
            }
        });
    }
    if (onRoomError != nullptr) {
        auto* listener = gameObject()->AddComponent<NetworkEventListener>(*onRoomError);
        listener->Response.AddListener([this](const NetworkSender&, const NetworkArgs& args) {
            OnFailure("room error: " + ErrorText(args));
        });
    }
}

void MatchReporter::Listen(Scripts::NotificationSystem::GameEvent* channel, std::string_view stateName) {
    if (channel == nullptr) {
        return;
    }
    auto* listener = gameObject()->AddComponent<GameEventListener>(channel);
    // The lambda owns a std::string copy of the name, because it runs long after this call and a
    // captured view would depend on the caller's storage.
    listener->Response.AddListener([this, name = std::string(stateName)] { OnState(name); });
}

// Keeps two flags apart: _inMatch is true while a room's match is followed, from "Waiting" on, and
// _playing only once "Playing" was reached. A room that goes away with _playing still false is
// dropped without counting as a lost match.
void MatchReporter::OnState(std::string_view stateName) {
    Progress();
    _state = std::string(stateName);
    Print(fmt::format("connection {0}", stateName));
    if (stateName == "Playing") {
        ++_matchesStarted;
        // Forgets failures from before the match, so that a later loss is not blamed on them;
        // LoseMatch then gets the general reason unless something new fails.
        _lastFailure.clear();
        _playing = true;
        FollowItems();
    }
    // MatchEnded clears _inMatch, so leaving the room after a finished match does not enter here.
    if (stateName == "Out" && _inMatch) {
        // The room went away before its match ended.
        _inMatch = false;
        if (_playing) {
            LoseMatch(_lastFailure.empty() ? std::string("the room closed before the match ended")
                                           : _lastFailure);
        }
        _matchSubscription.Unsubscribe();
        _gameSubscription.Unsubscribe();
        _itemsAdded.Unsubscribe();
        _itemsChanged.Unsubscribe();
    }
    // The room id tells a new match from the followed one, and a reconnection in progress is not
    // taken for a change of match. Clearing _inMatch here lets this same "Waiting" event go on
    // into the block below, which follows the new room.
    if (stateName == "Waiting" && roomReference != nullptr && roomReference->room != nullptr && _inMatch &&
        !_reconnecting && roomReference->room->RoomId() != _followedRoom) {
        // Another room while the last one's match neither ended nor closed (it was left with consent, say
        // a stalled match): that match is lost, and the new one is followed.
        _inMatch = false;
        if (_playing) {
            LoseMatch(_lastFailure.empty() ? std::string("the match was left before it ended")
                                           : _lastFailure);
        }
        _matchSubscription.Unsubscribe();
        _gameSubscription.Unsubscribe();
        _itemsAdded.Unsubscribe();
        _itemsChanged.Unsubscribe();
    }
    if (stateName == "Waiting" && roomReference != nullptr && roomReference->room != nullptr && !_inMatch) {
        // A new room: follow its match.
        GlobalState& state = roomReference->room->State();
        _followedRoom = roomReference->room->RoomId();
        _inMatch = true;
        _turnsSeen = 0;
        _matchSubscription = state.matchState.OnChange.Subscribe(
            [this](net::schema::ChangeList changes) { OnMatchStateChanged(changes); });
        _gameSubscription = state.game.OnChange.Subscribe(
            [this](net::schema::ChangeList changes) { OnGameChanged(changes); });
    }
}

// Takes the bag as it stands as the starting point for OnItemCount. Without these counts the first
// drop of an item, say from 3 to 2, would be compared with 0 and look like a gain. It also sets
// the discard total to zero, which a caller in mid-match has to preserve itself.
void MatchReporter::FollowItems() {
    _itemCounts.clear();
    _discarded = 0;
    PlayerState* local = roomReference != nullptr ? roomReference->GetLocalPlayer() : nullptr;
    if (local == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < local->items.Count(); ++i) {
        _itemCounts[std::string(local->items.KeyAt(i))] = local->items.At(i);
    }
    _itemsAdded = local->items.OnAdd.Subscribe(
        [this](const std::string& itemId, const std::int32_t& held) { OnItemCount(itemId, held); });
    _itemsChanged = local->items.OnChange.Subscribe(
        [this](const std::string& itemId, const std::int32_t& held) { OnItemCount(itemId, held); });
}

// Works out discards from falling counts: 5 to 3 adds 2 to the total, and 3 to 4 adds nothing but
// becomes the new count to compare with. An item not seen before starts from 0, since the map
// creates its entry on first access.
void MatchReporter::OnItemCount(const std::string& itemId, std::int32_t held) {
    std::int32_t& before = _itemCounts[itemId];
    const PlayerState* local = roomReference != nullptr ? roomReference->GetLocalPlayer() : nullptr;
    // Sales happen only at the buyers, and a buyer's visitor is never over the limit (nothing is
    // gained there, and every turn ends within it).
    if (held < before && (local == nullptr || local->action != "BUYER")) {
        _discarded += before - held;
    }
    before = held;
}

// Only a change of turnState prints a line; the turn number, money and gas on it are read from the
// room's state, not from the change list.
void MatchReporter::OnMatchStateChanged(net::schema::ChangeList changes) {
    for (const net::schema::Change& change : changes) {
        if (change.field != "turnState" || roomReference == nullptr || roomReference->room == nullptr) {
            continue;
        }
        Progress();
        const MatchState& match = roomReference->room->State().matchState;
        if (change.value.AsText() == "DECISION") {
            // Turns are counted by the decision phases seen here, not taken from turnNumber, so
            // one that passes while the seat is away is not in the total.
            ++_turnsSeen;
        }
        const PlayerState* local = roomReference->GetLocalPlayer();
        std::string line =
            fmt::format("turn {0} {1} money ${2} gas {3}", match.turnNumber, change.value.AsText(),
                        local != nullptr ? local->money : 0, local != nullptr ? local->gas : 0);
        if ((change.value.AsText() == "LOCK" || change.value.AsText() == "ACTION") && local != nullptr) {
            // The choice of this turn, as the player calls the place (it is cleared when a turn begins).
            const bool chose = local->action.find_first_not_of(" \t\r\n") != std::string::npos;
            line += chose ? fmt::format(", going to {0}", PlaceWords(local->action)) : ", going nowhere";
        }
        Print(line);
    }
}

void MatchReporter::OnGameChanged(net::schema::ChangeList changes) {
    for (const net::schema::Change& change : changes) {
        // MatchEnded clears _inMatch, so a repeated "ENDED" does not count the same match twice.
        if (change.field == "gameStatus" && change.value.AsText() == "ENDED" && _inMatch) {
            MatchEnded();
        }
    }
}

// Reached from OnGameChanged and, for a match that ended while the seat was away, from
// FollowReconnection. The room must still be there, as its players are read without a check.
// Clearing _inMatch first keeps the "Out" that may follow from being reported as a loss.
void MatchReporter::MatchEnded() {
    Progress();
    _inMatch = false;
    const auto& players = roomReference->room->State().players;
    const PlayerState* local = roomReference->GetLocalPlayer();
    _matchSubscription.Unsubscribe();
    _gameSubscription.Unsubscribe();
    _itemsAdded.Unsubscribe();
    _itemsChanged.Unsubscribe();
    if (local == nullptr) {
        // The match went on without the player: nothing of it was theirs.
        LoseMatch("the server took the player out of the match");
        return;
    }
    _playing = false;
    // A match played to its end breaks the row of losses, whatever the player's rank.
    _lostInARow = 0;
    ++_matchesPlayed;
    if (result != nullptr) {
        result->matchesPlayed = _matchesPlayed;
    }
    std::int32_t held = 0;
    for (std::size_t i = 0; i < local->items.Count(); ++i) {
        held += local->items.At(i);
    }
    Print(
        fmt::format("match {0} ended: turns {1}, rank {2} of {3}, money ${4}, items held {5}, discarded {6}",
                    _matchesPlayed, _turnsSeen, Ranking::PlaceOf(players, local), players.Count(),
                    local->money, held, _discarded));
    // The run does not finish here: the flag makes OnConnected finish it at the next connection to
    // the server. A matchesToPlay of zero or less sets no limit.
    if (matchesToPlay > 0 && _matchesPlayed >= matchesToPlay) {
        _waitingForLobby = true;
    }
}

void MatchReporter::LoseMatch(std::string reason) {
    _playing = false;
    ++_lostInARow;
    _lastLoss = std::move(reason);
    // Prints the member, because the argument has been moved from by now.
    Print("match lost: " + _lastLoss);
}

void MatchReporter::OnFailure(std::string reason) {
    Progress();
    // Set before anything else so that the close event that follows an error is not reported as a
    // second failure; OnConnected clears it again.
    _failedSinceConnected = true;
    // The same reason several times running, as when each retry fails alike, is printed once.
    if (reason != _lastFailure) {
        _lastFailure = reason;
        // An unattended run without retries skips this line because Finish, called below, prints
        // the reason itself.
        if (!unattended || driverRetries) {
            Print("error: " + reason);
        }
    }
    // A join by code the server refused: trying again, or joining another match, is not what was asked.
    if (unattended && (!driverRetries || reason.find("friends ") != std::string::npos)) {
        Finish(1, std::move(reason));
    }
}

void MatchReporter::OnConnected() {
    Progress();
    _failedSinceConnected = false;
    Print("connected to the game server");
    // After the last match wanted, a fresh connection is the sign that the player is back in the
    // lobby, and the run ends with success.
    if (_waitingForLobby) {
        Finish(0, {});
    }
}

// Compares the loaded scenes with those of the last call by how often each name occurs, so two
// scenes of one name are told apart by number. From A, B to B, B it prints that A was unloaded and
// B loaded. A mere change of order prints nothing.
void MatchReporter::ReportScenes() {
    std::vector<std::string> now;
    for (engine::Scene* scene : engine::SceneManager::LoadedScenes()) {
        now.push_back(scene->name());
    }
    if (now == _scenes) {
        return;
    }
    Progress();
    std::set<std::string> names(_scenes.begin(), _scenes.end());
    names.insert(now.begin(), now.end());
    for (const std::string& name : names) {
        const auto before = std::count(_scenes.begin(), _scenes.end(), name);
        const auto after = std::count(now.begin(), now.end(), name);
        if (after < before) {
            Print(fmt::format("scene {0} unloaded", name));
        } else if (after > before) {
            Print(fmt::format("scene {0} loaded", name));
        }
    }
    _scenes = std::move(now);
}

// Ends the run at a chosen phase, attended or not. It waits for the controller to exist and the
// turn change to be over, so the phase is on screen by then. The turn is a lower bound: with
// stopAtTurn 3, the phase is also accepted on turn 4 if turn 3 never showed it.
void MatchReporter::StopAtPhase() {
    if (stopAtPhase.empty() || roomReference == nullptr || roomReference->room == nullptr ||
        (result != nullptr && result->finished)) {
        return;
    }
    const MatchState& match = roomReference->room->State().matchState;
    const auto* controller = engine::FindObjectOfType<GameController>();
    if (match.turnState != stopAtPhase || match.turnNumber < stopAtTurn || controller == nullptr ||
        controller->isChangingTurn) {
        return;
    }
    Print(fmt::format("stopped at turn {0} {1}", match.turnNumber, match.turnState));
    if (result != nullptr) {
        // Set directly, since Finish does nothing in an attended run. It also stops this check in
        // later frames and makes a later Finish return at once, leaving the exit code as it was.
        result->finished = true;
    }
    if (auto* engine = engine::Engine::Current()) {
        engine->RequestQuit();
    }
}

// Polled each frame: compares the room reference's counter and flag with the values seen last, so
// each change is reported once. The counter of abandoned reconnections comes first, because the
// flag alone cannot tell giving up from success.
void MatchReporter::FollowReconnection() {
    if (roomReference == nullptr) {
        return;
    }
    if (roomReference->reconnectsGivenUp != _reconnectsGivenUp) {
        // The match is lost: the lobby comes next. One whose state kept missing frames ends the run.
        Progress();
        _reconnectsGivenUp = roomReference->reconnectsGivenUp;
        // Cleared by hand, or the next frame would see the flag fall and announce that the player
        // is back in the match.
        _reconnecting = false;
        const std::string reason = roomReference->reconnectFailure;
        Print("reconnection failed: " + reason);
        if ((_reconnectResync || roomReference->reconnectResync) && unattended) {
            Finish(1, "a state that missed a frame could not be taken again: " + reason);
        }
        _reconnectResync = false;
        return;
    }
    if (roomReference->reconnecting == _reconnecting) {
        return;
    }
    Progress();
    _reconnecting = roomReference->reconnecting;
    if (_reconnecting) {
        _reconnectStarted = std::chrono::steady_clock::now();
        Print("reconnecting: " + roomReference->reconnectReason);
        return;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - _reconnectStarted).count();
    // The seat's figures as the fresh full state has them, to set beside the server's.
    std::string figures;
    // GetLocalPlayer is asked only when there is a room; otherwise the figures stay empty and the
    // line ends after the seconds.
    if (const PlayerState* local = roomReference->room != nullptr ? roomReference->GetLocalPlayer() : nullptr;
        local != nullptr) {
        std::int32_t held = 0;
        for (std::size_t i = 0; i < local->items.Count(); ++i) {
            held += local->items.At(i);
        }
        figures = fmt::format(": money ${0}, items held {1}", local->money, held);
    }
    Print(fmt::format("back in the match after {0:.1f} s{1}", seconds, figures));
    _reconnectResync = false;
    if (_inMatch) {
        // The seat came back on a new room: follow its state from here.
        GlobalState& state = roomReference->room->State();
        _matchSubscription = state.matchState.OnChange.Subscribe(
            [this](net::schema::ChangeList changes) { OnMatchStateChanged(changes); });
        _gameSubscription = state.game.OnChange.Subscribe(
            [this](net::schema::ChangeList changes) { OnGameChanged(changes); });
        // FollowItems resets the total, so the discards made before the break are carried over it.
        // Counts that fell while the seat was away become the new starting point and are not
        // added.
        const int discarded = _discarded;
        FollowItems();
        _discarded = discarded;
        // The status was already "ENDED" when the subscription above was made, so no change to it
        // can be expected to report the end.
        if (state.game.gameStatus == "ENDED") {
            MatchEnded(); // it ended while the seat was away
        }
    }
}

// The stall check comes last, after the steps that may note progress in this same frame. It
// applies to unattended runs only: a person may leave the game idle as long as they like.
void MatchReporter::Update(float) {
    ReportFriendsCode();
    FollowReconnection();
    ReportScenes();
    StopAtPhase();
    if (!unattended) {
        return;
    }
    const double idle =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - _lastProgress).count();
    if (idle > stallSeconds) {
        Finish(1, fmt::format("nothing happened for {0:.0f} s in state {1}", idle, _state));
    }
}

void MatchReporter::ReportFriendsCode() {
    // Without a room reference the code is compared with itself, so the next test returns.
    const std::string& code = roomReference != nullptr ? roomReference->friendsCode : _reportedCode;
    if (code.empty() || code == _reportedCode) {
        return;
    }
    Progress();
    _reportedCode = code;
    Print("friends code " + code);
}

void MatchReporter::Print(const std::string& line) {
    std::ostream& stream = out != nullptr ? *out : std::cout;
    // std::endl flushes every line, so that someone following the output through a pipe or file
    // sees it at once.
    stream << "[play] " << line << std::endl;
}

// The first ending counts: once the result is marked finished, later calls change neither exit
// code nor reason. The result is filled in before the engine is asked to quit, and the reason is
// printed before it is moved away.
void MatchReporter::Finish(int exitCode, std::string reason) {
    if (result != nullptr && result->finished) {
        return;
    }
    if (!unattended) {
        return; // a person is watching: the failure was said, they decide
    }
    if (exitCode != 0) {
        Print("failed: " + reason);
    } else {
        Print(fmt::format("done: {0} match(es) played", _matchesPlayed));
    }
    if (result != nullptr) {
        result->finished = true;
        result->exitCode = exitCode;
        result->reason = std::move(reason);
    }
    if (auto* engine = engine::Engine::Current()) {
        engine->RequestQuit();
    }
}

} // namespace Korvadel
