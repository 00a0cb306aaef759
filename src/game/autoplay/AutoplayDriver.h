// AutoplayDriver: plays as a person would, through the widgets on screen only: it types the nickname
// when the nickname popup asks for one, closes the tutorial and error popups, presses join (or "Try
// again" when the server cannot be reached), presses a place on the map in every decision phase, and
// touches the screen to move on from the end-of-match popup. A connection or a join that comes to nothing
// is retried after a growing pause (1 s, 2 s, 4 s, ...); after `maxFailedAttempts` failed connections in a
// row, or failed joins in a row without a match starting (a connection that works does not reset those),
// the run gives up with the reason. So it does, rather than join again, after `maxLostMatches` matches in
// a row that started and were lost (a server that resets every room socket or takes the player out of
// every match). It never calls game code directly: every action is a finger's tap or
// a text event injected at a widget's on-screen centre (engine::Input::Inject): a tap leaves no mouse
// hover behind, so the screens it plays look as a phone's do.
#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "game/autoplay/LockPolicy.h"
#include "game/autoplay/SellPolicy.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Button;
class GameObject;
} // namespace engine

namespace Korvadel {

class MatchReporter;

class LocationButton;

// Destinations: in a decision phase, once the turn change is over and while the local player has
// chosen nothing, it presses one of the places whose button would accept the press: on an auction
// turn the auction while it has money; the gas station when the gas left is below what the dearest
// trip costs; else a random pick (from the engine's generator, seeded by --seed) weighted towards the
// dumpster while the bag has room (and now and then when it is full) and towards the buyers when the bag
// can serve one of this turn's buyers. A press the server did not take (the action stays blank) is
// repeated after `retrySeconds` and one and a half of the room's round trips.
//
// Action popups: confirms the dumpster popup; in the discard view marks the cheapest units shown until
// the surplus is marked, then confirms; confirms the specialist's popup once it has shown the buff.
// At the buyers it picks the best offer shown and sells when the total beats what the items' cells show
// them to be worth (SellPolicy), else it leaves.
//
// A stalled match (its popup open): LEAVE, and the reporter is told why.
//
// Lock round: answers the lock offer with LockPolicy (lock when it stops the leader, now and then;
// else pass), pressing LOCK or PASS once per offer. The gas station popup is confirmed.
// the surplus is marked, then confirms. At the auction it bids, through the HUD's slider and bid button,
// up to a share of its money (drawn for each round) on a lot worth it, else passes (AuctionBidPolicy).
//
// Lives on an object kept across scene loads. Acts at most once every `actionInterval` seconds of frame
// time, so that each press has landed and the screen has answered before the next one.
class AutoplayDriver : public engine::Component {
public:
    std::string nickname = "Player";
    float actionInterval = 0.25f;      // seconds between two actions
    int maxFailedAttempts = 4;         // joins or connections in a row that came to nothing, then give up
    int maxLostMatches = 3;            // matches in a row lost after they started (reporter), then give up
    float firstRetryDelay = 1.0f;      // seconds before the first retry; doubles with each further one
    MatchReporter* reporter = nullptr; // reads the failures and ends the run; may be null (no limit)
    float retrySeconds = 1.0f;         // before pressing a place again in the same decision phase
    // true: a step that finds nothing to answer also restarts the interval, so whatever comes up next is
    // answered only after it has been on screen for `actionInterval` (the screen tour's pause).
    bool waitOnEveryScreen = false;
    // true: in the first lobby it opens the settings popup once and closes it again before PLAY (so
    // that a screen tour meets it too).
    bool visitSettings = false;

protected:
    void Awake() override;
    void Update(float dt) override;

private:
    // One step: the first thing on screen that wants an answer gets one. False when nothing did.
    bool Act();
    bool Press(const char* buttonName);
    // Attempts of one kind (connections, joins) since a match last started.
    struct Retries {
        const char* what = nullptr; // "connection", "join": for the log
        int attempts = 0;           // presses made
        int failed = 0;             // of those, the ones that came to nothing
        bool pausing = false;       // the pause before the next retry runs
        double retryAt = 0.0;       // frame time at which it ends
    };
    // False while the pause before a retry of `retries` runs, or when the run has given up. The first
    // attempt needs no pause; every later one means the one before came to nothing.
    bool RetryDue(Retries& retries);
    // True (and the run given up) once the reporter counts `maxLostMatches` lost matches in a row.
    bool TooManyLostMatches();
    bool TypeNickname();
    bool VisitSettingsOnce();
    // The creator of a private match starts it, with bots in the empty seats, once a friend is in (or
    // lets the server's wait run out).
    bool StartFriendsMatch();
    bool ChooseDestination();
    // In the discard view: confirms once enough is marked, else marks the cheapest markable unit.
    bool DiscardCheapest();
    // Presses the specialist popup's confirmation once, while the popup is not yet on its way out.
    bool ConfirmSpecialist();
    // In the sell popup: picks a buyer, then sells or leaves.
    bool SellToBuyer();
    LocationButton* PickDestination(const std::vector<LocationButton*>& choices) const;
    // The lock offer on screen: decides once per offer (LockPolicy), then presses LOCK or PASS.
    bool AnswerLockOffer();
    bool ConfirmGasStation();
    // While the HUD's bid controls are out: the slider to the chosen bid, then the bid button; or pass.
    bool PlayAuction();
    void ClickAt(const engine::GameObject& object);

    bool _settingsOpened = false, _settingsVisited = false;
    float _sinceAction = 0.0f;
    double _time = 0.0;                       // frame time since start, seconds
    engine::Ref<engine::Button> _pressedJoin; // the join button pressed last
    double _joinPressedAt = 0.0;              // when
    Retries _connections{"connection"};       // "Try again" presses; reset once connected
    Retries _joins{"join"};                   // join presses; reset once a match starts
    int _matchesStartedSeen = 0;
    bool _gaveUp = false;
    int _pressedTurn = 0;    // the turn of the last place pressed
    double _pressedAt = 0.0; // frame time of that press
    SellPolicy _sellPolicy;
    LockPolicy _lockPolicy;
    engine::Ref<engine::GameObject> _lockOffer; // the offer decided last
    bool _lockChoice = false;                   // and the decision: lock
    struct AuctionChoice {
        int turn = -1;
        int round = -1;
        std::optional<std::int32_t> bid; // nothing: pass
        int sliderPresses = 0;           // presses on the slider this round
        bool answered = false;           // bid or pass pressed: the controls are on their way out
    };
    AuctionChoice _auction; // the round answered last
};

} // namespace Korvadel
