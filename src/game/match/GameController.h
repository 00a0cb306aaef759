// GameController: the one controller of the game scene: wires the match when loading starts, sends
// "ready", follows each turn's phases, shows the turn end popup from turn 2 on and runs the end of the
// match back to the lobby.
#pragma once

#include "engine/Component.h"
#include "engine/Coroutine.h"
#include "engine/Event.h"
#include "engine/Ref.h"
#include "engine/Template.h"
#include "net/schema/Record.h"
#include "net/schema/Signal.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class PlayerState;

namespace Korvadel::Scripts::Networking {
struct RoomReference;
} // namespace Korvadel::Scripts::Networking

namespace engine {
class Animator;
class GameObject;
} // namespace engine

namespace Korvadel::Networking {
class AnalyticsController;
} // namespace Korvadel::Networking

namespace Korvadel {

struct LobbyNotice;

class ActionPopupsController;
class BuyerGroupMapIndicator;
class EnemyPlayerController;
class LocalPlayerController;
class PhaseClock;
class SpecialistIndicator;
struct SoundReference;

// Lifecycle: OnEnable keeps the screen awake and runs the match load at once when the room is already
// in Loading; Start creates the matchmaking popup, subscribes to the `game` record and collects the
// scene's opponent figures. The Loading and Playing state events reach onGameStateLoading and
// onGameStatePlaying through listeners the scene sets up.
//
// The analytics events go to the shared AnalyticsController: "match_started" at Playing, at each
// "DECISION" the decision listeners first, then "turn_finished" and "turn_started", and
// "match_finished" before the end sequence.
//
// One second into every action phase the action popup dispatch opens the local player's popup. The
// specialist badge is refreshed at the match load and at the end of every turn change.
class GameController : public engine::Component {
public:
    static constexpr std::string_view DecisionState = "DECISION";
    static constexpr std::string_view ActionState = "ACTION";

    Scripts::Networking::RoomReference* roomRef = nullptr;
    SoundReference* soundReference = nullptr; // optional: "gameplay_go_destiny" at the action phase
    // Opponent figures, one per possible opponent; replaced in Start by the scene's own figures.
    std::vector<EnemyPlayerController*> enemies;
    LocalPlayerController* localPlayer = nullptr;
    ActionPopupsController* popupsController = nullptr; // gets the local record at load
    PhaseClock* phaseClock = nullptr; // optional: the decision's deadline; without it no press is too late
    // The buyers on the map; looked up again at the end of every turn change.
    BuyerGroupMapIndicator* buyerGroupMapIndicator = nullptr;
    // The specialist badge; looked up again at each refresh.
    SpecialistIndicator* specialistIndicator = nullptr;
    engine::GameObject* gameSceneCanvas = nullptr; // parent of the popups created here
    engine::GameObject* blockGroup = nullptr;      // lock round components, activated at load
    engine::Animator* gameSceneAnimator = nullptr; // trigger "Exit" at the end of the match
    engine::Template matchmakingPopupTemplate;     // carries a MatchmakingPopup
    engine::Template turnEndPopupTemplate;         // carries a TurnEndPopup
    engine::Template endGamePopupTemplate;         // carries an EndGamePopup
    LobbyNotice* lobbyNotice = nullptr;            // optional: told when the player asks to play again
    float turnEndPopupTime = 3.0f;                 // seconds the turn end popup stays
    Networking::AnalyticsController* analyticsController = nullptr; // the shared one, taken in Start

    // The four moments of the local player's turn.
    engine::Event<> OnPlayerChoseAction;  // first destination press, or the action phase if none
    engine::Event<> OnPlayerGoToAction;   // the action phase starts
    engine::Event<> OnPlayerFinishAction; // the local player's actionEnded turned true
    engine::Event<> OnPlayerDecision;     // turnState became "DECISION"

    bool isChangingTurn = false; // the turn change sequence is running

    // The match load: binds every player record to a figure, subscribes to the local player and the
    // match state, activates blockGroup and sends "ready" 1 second later.
    void onGameStateLoading();
    // The match has started: logs "match_started".
    void onGameStatePlaying();
    // Called by a destination button with the destination name ("DUMPSTER", ...). False when the press
    // is refused as too late: in the decision phase, but past the last moment a command reaches the
    // server before the phase ends (PhaseClock); nothing is sent then. A destination sent that the
    // server did not take (the local player's action is not it once the lock round begins) floats
    // "NOT ACCEPTED" over its place, and the waiting overlay leaves (the turn goes on without the
    // player).
    bool GoToAction(const std::string& destination);

    PlayerState* localPlayerState() const { return _localPlayerState; }

protected:
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    // The match load; "ready" is sent only while the server waits for it (not for a late scene).
    void LoadMatch(bool sendReady);
    void OnGameChanged(net::schema::ChangeList changes);
    void OnMatchStateChanged(net::schema::ChangeList changes);
    void OnLocalPlayerChanged(net::schema::ChangeList changes);
    void ResolvePhase(std::string_view turnState);
    // Once the decision phase is over: floats "NOT ACCEPTED" over a destination sent that the server
    // did not take.
    void CheckDestinationTaken();
    void Send(const std::string& command);
    void RefreshSpecialistBadge();
    // The shared analytics controller, also before Start (a Playing event may come first).
    Networking::AnalyticsController& Analytics();

    engine::Coroutine SendReadyMessage();
    engine::Coroutine ExecuteAction();
    engine::Coroutine EndTurnAndStartNew();
    engine::Coroutine FinishGame();

    PlayerState* _localPlayerState = nullptr;
    bool _didPlayerChoseAction = false;
    bool _finishing = false;
    bool _arrivedPlaying = false; // the scene came once the match had started: no matchmaking popup
    std::string _sentDestination; // the last destination sent in this decision phase
    std::int32_t _sentTurn = 0;   // and its turn
    net::schema::Subscription _gameSubscription;
    net::schema::Subscription _matchSubscription;
    net::schema::Subscription _localPlayerSubscription;
    net::schema::Subscription _itemsSubscription;
};

} // namespace Korvadel
