// GameController: the turn cycle of the game scene.
#include "game/match/GameController.h"

#include "game/analytics/AnalyticsController.h"
#include "game/protocol/GameRoom.h"
#include "game/protocol/RoomReference.h"

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "game/destinations/ActionPopupsController.h"
#include "game/destinations/BuyerGroupMapIndicator.h"
#include "game/destinations/LocationButton.h"
#include "game/destinations/SpecialistIndicator.h"
#include "game/match/LobbyNotice.h"
#include "game/match/PhaseClock.h"
#include "game/match/WaitPlayersScreen.h"
#include "game/players/EndGamePopup.h"
#include "game/players/LocalPlayerController.h"
#include "game/profile/SoundReference.h"
#include "game/protocol/CommandMessage.h"
#include "game/protocol/RoomStateController.h"

#include <algorithm>
#include <utility>

namespace Korvadel {

using Scripts::Networking::RoomConnectionState;
using Scripts::Networking::RoomStateController;

// Takes the match through loading, its turns and the result, driven by changes in the room state.
// LoadMatch ties player records to the scene's figures and subscribes to the match state; a
// turnState change then goes through ResolvePhase, which starts the coroutine for the action or
// for the new turn. GoToAction sends a choice and remembers it, and CheckDestinationTaken compares
// it with the player's record when the decision phase is over. A gameStatus of "ENDED" leads to
// FinishGame, with _finishing keeping a repeated change from starting it again.
void GameController::OnEnable() {
    engine::Screen::SetNeverSleep(true);
    // The game scene may arrive after loading began: then the load runs now, with the editor's figures.
    auto* roomState = engine::FindObjectOfType<RoomStateController>();
    if (roomState != nullptr && roomState->connectionState == RoomConnectionState::Loading) {
        onGameStateLoading();
    } else if (roomState != nullptr &&
               (roomState->connectionState == RoomConnectionState::Playing ||
                roomState->connectionState == RoomConnectionState::Ended) &&
               roomRef != nullptr && roomRef->room != nullptr) {
        // Later still, once the match had started (a slow load outlasted the server's wait for
        // "ready"): the load runs without the ready, which the server would refuse now, and the match
        // goes on from the phase it is in, so the player takes part from this turn on.
        engine::Log::Info("The game scene arrived after the match started");
        // Start reads this flag to leave out the matchmaking popup, which has no place in a match
        // already under way.
        _arrivedPlaying = true;
        // The load comes before the phase is resolved below, because it sets the player record and
        // the popups' playerState that the phase handling works with.
        LoadMatch(false);
        // A seat taken back: its match started, and was reported, in the scene before this one.
        if (roomRef->rejoinedRoomId.empty() || roomRef->rejoinedRoomId != roomRef->room->RoomId()) {
            onGameStatePlaying();
        }
        if (roomRef->room->State().game.gameStatus == "ENDED") {
            // A seat taken back after the last turn: the result is all that is left to show.
            _finishing = true;
            Analytics().OnMatchFinished();
            StartCoroutine(FinishGame());
        } else {
            // The phase in progress began before this scene was there to see the change, so it is
            // read from the state and handled as if it had just come.
            ResolvePhase(roomRef->room->State().matchState.turnState);
        }
    }
}

void GameController::OnDisable() {
    engine::Screen::SetNeverSleep(false);
}

void GameController::Start() {
    analyticsController = &Networking::AnalyticsController::Get();
    if (gameSceneCanvas != nullptr && matchmakingPopupTemplate.build && !_arrivedPlaying) {
        engine::Instantiate(matchmakingPopupTemplate, gameSceneCanvas);
    }
    if (roomRef != nullptr && roomRef->room != nullptr) {
        _gameSubscription = roomRef->room->State().game.OnChange.Subscribe(
            [this](net::schema::ChangeList changes) { OnGameChanged(changes); });
    }
    std::vector<EnemyPlayerController*> figures = engine::FindObjectsOfType<EnemyPlayerController>();
    enemies.clear();
    // The figures are stored in the reverse of the order the search returned them. LoadMatch hands
    // them out by index, so this order decides which opponent appears at which figure.
    for (auto it = figures.rbegin(); it != figures.rend(); ++it) {
        // The search can return the local player's figure as well; left in the list, it would be
        // given to an opponent.
        if (dynamic_cast<LocalPlayerController*>(*it) == nullptr) {
            enemies.push_back(*it);
        }
    }
}

void GameController::onGameStateLoading() {
    LoadMatch(true);
}

void GameController::LoadMatch(bool sendReady) {
    engine::Log::Info("On Loading");
    RefreshSpecialistBadge();
    if (roomRef == nullptr || roomRef->room == nullptr) {
        engine::Log::Error("GameController: the match cannot load without a joined room");
        return;
    }
    GlobalState& state = roomRef->room->State();
    const std::string_view ownId = roomRef->ClientId();
    // Counts opponents only, so the local player's place in the list leaves no gap: with records
    // A, local, B, A gets figure 0 and B gets figure 1.
    std::size_t figureIndex = 0;
    for (std::size_t i = 0; i < state.players.Count(); ++i) {
        PlayerState* record = state.players.At(i);
        if (record->clientId == ownId) {
            if (localPlayer != nullptr) {
                localPlayer->Connect(record, roomRef);
            }
            if (popupsController != nullptr) {
                popupsController->playerState = record;
            }
            _localPlayerState = record;
            _localPlayerSubscription = record->OnChange.Subscribe(
                [this](net::schema::ChangeList changes) { OnLocalPlayerChanged(changes); });
            _itemsSubscription =
                record->items.OnChange.Subscribe([](const std::string& itemId, const std::int32_t& held) {
                    engine::Log::Info("Item change: {0}, {1}", itemId, held);
                });
        } else if (figureIndex < enemies.size()) {
            enemies[figureIndex++]->Connect(record, roomRef);
        } else {
            // The scene holds one figure per possible opponent; a player beyond that is shown nowhere.
            engine::Log::Error("No figure left for player \"{0}\"", record->id);
        }
    }
    Analytics().FollowTurns(roomRef->room);
    _matchSubscription = state.matchState.OnChange.Subscribe(
        [this](net::schema::ChangeList changes) { OnMatchStateChanged(changes); });
    if (blockGroup != nullptr) {
        blockGroup->SetActive(true);
    }
    // False for a scene that arrived after the start; everything above is needed in both cases.
    if (sendReady) {
        StartCoroutine(SendReadyMessage());
    }
}

void GameController::onGameStatePlaying() {
    Analytics().OnMatchStarted();
}

engine::Coroutine GameController::SendReadyMessage() {
    co_await engine::WaitForSeconds{1.0f};
    // A load slower than the server's wait for it: the match has started (or is over) without this
    // ready, which the server would refuse now.
    if (roomRef != nullptr && roomRef->room != nullptr) {
        // Read after the wait, since the status can change during that second.
        const std::string& status = roomRef->room->State().game.gameStatus;
        if (status == "PLAYING" || status == "ENDED" || status == "DISCONNECTED") {
            engine::Log::Info("The match started before the ready: \"ready\" is not sent");
            co_return;
        }
    }
    Send("ready");
}

void GameController::OnLocalPlayerChanged(net::schema::ChangeList changes) {
    for (const net::schema::Change& change : changes) {
        // The field also changes when it goes back to false; only the change to true is announced.
        if (change.field == "actionEnded" && _localPlayerState != nullptr && _localPlayerState->actionEnded) {
            OnPlayerFinishAction.Invoke();
        }
    }
}

void GameController::OnGameChanged(net::schema::ChangeList changes) {
    for (const net::schema::Change& change : changes) {
        // _finishing is set by OnEnable too, so a match found already over does not get a second
        // result popup from here.
        if (change.field == "gameStatus" && change.value.AsText() == "ENDED" && !_finishing) {
            Analytics().OnMatchFinished();
            _finishing = true;
            StartCoroutine(FinishGame());
        }
    }
}

void GameController::OnMatchStateChanged(net::schema::ChangeList changes) {
    for (const net::schema::Change& change : changes) {
        if (change.field == "turnState") {
            ResolvePhase(change.value.AsText());
        }
        if (change.field == "buyersState" && buyerGroupMapIndicator != nullptr) {
            buyerGroupMapIndicator->updateBuyerMap();
        }
    }
}

void GameController::ResolvePhase(std::string_view turnState) {
    // Leaving the decision phase settles whether the sent destination was taken. This runs before
    // the action coroutine starts, so a refusal is on show before the action popup's delay begins.
    if (turnState != DecisionState) {
        CheckDestinationTaken();
    }
    if (turnState == ActionState) {
        StartCoroutine(ExecuteAction());
    } else if (turnState == DecisionState) {
        OnPlayerDecision.Invoke();
        // The decision phase opens a turn, so the previous turn is closed in the analytics before
        // the new one is started.
        Analytics().OnTurnFinished();
        Analytics().OnTurnStarted();
        StartCoroutine(EndTurnAndStartNew());
    }
}

engine::Coroutine GameController::ExecuteAction() {
    // GoToAction announces the choice early and sets the flag, so the event is raised here only
    // for a player who has not chosen. Clearing the flag afterwards readies it for the next turn.
    if (!_didPlayerChoseAction) {
        OnPlayerChoseAction.Invoke();
        _didPlayerChoseAction = true;
    }
    _didPlayerChoseAction = false;
    OnPlayerGoToAction.Invoke();
    if (soundReference != nullptr) {
        soundReference->PlaySound("gameplay_go_destiny");
    }
    // Kept from before the wait because the phase name alone is not enough: a client that starts
    // in the action phase of turn 4 and wakes in that of turn 5 would otherwise open its popup for
    // the wrong turn.
    const std::int32_t turnNumber =
        (roomRef != nullptr && roomRef->room != nullptr) ? roomRef->room->State().matchState.turnNumber : 0;
    co_await engine::WaitForSeconds{1.0f};
    // A client that fell behind may find the action phase over by now: a popup opened then would show
    // the next phase's record and wait for a phase change that has already come.
    if (roomRef != nullptr && roomRef->room != nullptr) {
        const MatchState& match = roomRef->room->State().matchState;
        if (match.turnState != ActionState || match.turnNumber != turnNumber) {
            engine::Log::Info("The action phase of turn {0} ended before its popup opened", turnNumber);
            co_return;
        }
    }
    if (popupsController != nullptr) {
        popupsController->OpenActionPopup();
    }
}

engine::Coroutine GameController::EndTurnAndStartNew() {
    // While this is set, GoToAction ignores choices. It stays set through the waits below: 0.1
    // seconds on the first turn, and 0.4 seconds plus turnEndPopupTime on later ones, so 2.4
    // seconds for a popup time of 2.
    isChangingTurn = true;
    const std::int32_t turnNumber =
        (roomRef != nullptr && roomRef->room != nullptr) ? roomRef->room->State().matchState.turnNumber : 0;
    // The first turn has no turn before it, so no turn-end popup is shown.
    if (turnNumber > 1) {
        co_await engine::WaitForSeconds{0.3f};
        engine::Ref<engine::GameObject> popup;
        if (gameSceneCanvas != nullptr && turnEndPopupTemplate.build) {
            popup = engine::Instantiate(turnEndPopupTemplate, gameSceneCanvas);
            if (popup) {
                popup->SetActive(true);
            }
        }
        co_await engine::WaitForSeconds{turnEndPopupTime};
        engine::Destroy(popup.Get());
        co_await engine::WaitForSeconds{0.1f};
    } else {
        co_await engine::WaitForSeconds{0.1f};
    }
    RefreshSpecialistBadge();
    isChangingTurn = false;
    if (localPlayer != nullptr) {
        localPlayer->isInventoryLocked = false;
    }
    // OnMatchStateChanged uses this pointer for later buyersState changes and skips them while it
    // is null.
    buyerGroupMapIndicator = engine::FindObjectOfType<BuyerGroupMapIndicator>();
    if (buyerGroupMapIndicator != nullptr) {
        buyerGroupMapIndicator->updateBuyerMap();
    }
}

void GameController::RefreshSpecialistBadge() {
    specialistIndicator = engine::FindObjectOfType<SpecialistIndicator>();
    if (specialistIndicator != nullptr) {
        specialistIndicator->updateSpecialist();
    }
}

// Returns false only when the choice comes too late to reach the server. True does not mean that
// something was sent: it is also the answer during a turn change, and outside the decision phase,
// where just the event may be raised.
bool GameController::GoToAction(const std::string& destination) {
    if (isChangingTurn) {
        return true;
    }
    if (roomRef != nullptr && roomRef->room != nullptr &&
        roomRef->room->State().matchState.turnState == DecisionState) {
        if (phaseClock != nullptr && !phaseClock->Reachable(PhaseClock::Window::Decision)) {
            engine::Log::Info("\"{0}\" is too late to reach the server before the decision phase ends",
                              destination);
            return false;
        }
        Send(destination);
        // Kept with the turn number for CheckDestinationTaken. A second choice in the same phase
        // overwrites the first, so the last one sent is the one compared.
        _sentDestination = destination;
        _sentTurn = roomRef->room->State().matchState.turnNumber;
    }
    if (!_didPlayerChoseAction) {
        OnPlayerChoseAction.Invoke();
        _didPlayerChoseAction = true;
    }
    return true;
}

void GameController::CheckDestinationTaken() {
    if (_sentDestination.empty() || roomRef == nullptr || roomRef->room == nullptr) {
        return;
    }
    // Emptied before the checks below, so each remembered choice is judged at most once, whichever
    // way the method returns.
    const std::string sent = std::exchange(_sentDestination, {});
    const PlayerState* local = roomRef->GetLocalPlayer();
    // A choice from another turn is dropped without a word: one sent in turn 3 says nothing about
    // the action recorded in turn 4.
    if (roomRef->room->State().matchState.turnNumber != _sentTurn || local == nullptr ||
        local->action == sent) {
        return;
    }
    engine::Log::Info("The server did not take \"{0}\": the decision phase ended without it", sent);
    // The turn goes on without the local player: nothing to wait for, and the map shows why.
    if (auto* waiting = engine::FindObjectOfType<WaitPlayersScreen>()) {
        waiting->Hide();
    }
    if (LocationButton* place = LocationButton::Find(sent)) {
        place->ShowRefusal(LocationButton::NotTakenText);
    }
}

engine::Coroutine GameController::FinishGame() {
    if (gameSceneAnimator != nullptr) {
        gameSceneAnimator->SetTrigger("Exit");
    }
    engine::Ref<engine::GameObject> popup;
    if (gameSceneCanvas != nullptr && endGamePopupTemplate.build) {
        popup = engine::Instantiate(endGamePopupTemplate, gameSceneCanvas);
    }
    if (popup) {
        if (auto* endGame = popup->GetComponent<EndGamePopup>()) {
            // The coroutine is held here until SetupWinner completes, and PlayAgain is read only
            // after that. The room is left and the lobby loaded further down, so both wait for the
            // popup too.
            co_await endGame->SetupWinner();
            if (endGame->PlayAgain() && lobbyNotice != nullptr) {
                // Has to be noted before the popup is destroyed, since the answer is read from its
                // component.
                lobbyNotice->playAgain = true;
            }
        }
    }
    engine::Destroy(popup.Get());
    if (roomRef != nullptr && roomRef->room != nullptr) {
        roomRef->room->Leave(true);
    }
    engine::SceneManager::LoadScene("LobbyScene", engine::LoadSceneMode::Single);
}

Networking::AnalyticsController& GameController::Analytics() {
    // OnEnable can report to the analytics before Start has stored the pointer, hence the fallback
    // to Get().
    return analyticsController != nullptr ? *analyticsController : Networking::AnalyticsController::Get();
}

void GameController::Send(const std::string& command) {
    // Without a room the command is logged and dropped; it is not kept for a later send.
    if (roomRef == nullptr || roomRef->room == nullptr) {
        engine::Log::Error("Cannot send \"{0}\": no room is joined", command);
        return;
    }
    roomRef->room->Submit(CommandMessage(command));
}

} // namespace Korvadel
