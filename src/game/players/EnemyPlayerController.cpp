// EnemyPlayerController: binding a figure to its player, its status, poses and crown.
#include "game/players/EnemyPlayerController.h"

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "game/players/FigurePose.h"
#include "game/profile/AvatarList.h"
#include "game/profile/LabelFit.h"
#include "game/profile/MoneyText.h"
#include "game/protocol/GameRoom.h"
#include "game/protocol/RoomReference.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <vector>

namespace Korvadel {

// Binds a figure to one player's synced record and keeps its status, animation and crown in step.
// Connect stores the player and room, fills in name and avatar, and subscribes if the component is
// active; otherwise OnEnable does so later, and OnDisable drops both subscriptions. Player changes
// go through OnPlayerChange to the status and the running animation, and turn changes through
// ResolveTurnStateChange to the action's animation or a new decision phase. The crown is checked
// once in each decision phase except that of turn 1.
void EnemyPlayerController::Connect(PlayerState* state, Scripts::Networking::RoomReference* roomRef) {
    _playerSubscription.Unsubscribe();
    _matchSubscription.Unsubscribe();
    _state = state;
    roomReference = roomRef;
    if (_state == nullptr) {
        return;
    }
    if (enemyName != nullptr) {
        enemyName->text = _state->name;
        FitName();
    }
    if (AvatarList != nullptr && !AvatarList->Avatars.empty()) {
        const Lobby::AvatarInfo& avatar = AvatarList->GetAvatar(_state->avatar);
        if (playerAvatar != nullptr) {
            playerAvatar->sprite = engine::Resources::LoadSprite(avatar.ingameAvatarImage);
        }
        if (figurePose != nullptr) {
            figurePose->SetFigure(avatar.figureSprites);
        }
    }
    if (!isActiveAndEnabled()) {
        return;
    }
    Subscribe();
    UpdateStatus();
}

void EnemyPlayerController::OnEnable() {
    if (_state != nullptr) {
        Subscribe();
        // Changes made while the figure was disabled were not heard, so the whole status is
        // redrawn from the record.
        UpdateStatus();
    }
}

void EnemyPlayerController::OnDisable() {
    _playerSubscription.Unsubscribe();
    _matchSubscription.Unsubscribe();
}

// Needs _state to be set, as it is used at once; Connect and OnEnable both test it first. The
// match subscription is left out while there is no room, and then turn changes do not reach the
// figure.
void EnemyPlayerController::Subscribe() {
    _playerSubscription =
        _state->OnChange.Subscribe([this](net::schema::ChangeList changes) { OnPlayerChange(changes); });
    if (roomReference != nullptr && roomReference->room != nullptr) {
        _matchSubscription = roomReference->room->State().matchState.OnChange.Subscribe(
            [this](net::schema::ChangeList changes) { OnChangeMatchState(changes); });
    }
}

// Sixteen wide letters must fit a figure's card.
void EnemyPlayerController::FitName() {
    FitLabelWidth(*enemyName, nameFontSize, nameFontSize * 0.55f);
}

void EnemyPlayerController::UpdateStatus() {
    if (_state == nullptr) {
        return;
    }
    if (gas != nullptr) {
        gas->text = fmt::format("{0}", _state->gas);
    }
    if (money != nullptr) {
        money->text = MoneyText::Format(_state->money);
    }
    // A bot is not shown as away, whatever its connected flag says. A layout without the
    // reconnecting object has no away state at all, so its gas stays as it is and the lock token
    // depends on the count alone.
    const bool away = reconnecting != nullptr && !_state->isBot && !_state->connected;
    if (reconnecting != nullptr) {
        reconnecting->SetActive(away);
        // The gas amount and its icon give way to the reconnecting object and return with the
        // connection.
        if (gas != nullptr) {
            gas->gameObject()->SetActive(!away);
        }
        if (gasIcon != nullptr) {
            gasIcon->SetActive(!away);
        }
    }
    if (lockToken != nullptr) {
        lockToken->SetActive(_state->lockTokens > 0 && !away);
    }
    if (botBadge != nullptr) {
        botBadge->SetActive(_state->isBot);
    }
}

bool EnemyPlayerController::InDecisionPhase() const {
    return roomReference != nullptr && roomReference->room != nullptr &&
           roomReference->room->State().matchState.turnState == DecisionState;
}

void EnemyPlayerController::OnPlayerChange(net::schema::ChangeList changes) {
    // Comes before the animator test, so a figure without an animator still shows new gas and
    // money.
    UpdateStatus();
    if (animator == nullptr) {
        return;
    }
    for (const net::schema::Change& change : changes) {
        // Outside the decision phase a change of action must not start the run, which would
        // replace the pose of the action under way.
        if (change.field == "action" && InDecisionPhase()) {
            SetRunningAnimation();
        }
    }
}

void EnemyPlayerController::OnChangeMatchState(net::schema::ChangeList changes) {
    for (const net::schema::Change& change : changes) {
        if (change.field == "turnState") {
            ResolveTurnStateChange(change.value.AsText());
        }
    }
}

// Any other turn state leaves the figure's animation as it is.
void EnemyPlayerController::ResolveTurnStateChange(std::string_view turnState) {
    if (turnState == ActionState) {
        ShowCurrentActionState();
    } else if (turnState == DecisionState) {
        SetupDecisionState();
    }
}

void EnemyPlayerController::SetupDecisionState() {
    ShowDefaultAnimation();
    if (_state == nullptr) {
        return;
    }
    try {
        if (roomReference == nullptr || roomReference->room == nullptr) {
            // Caught at the end of this method: the error is logged and the figure keeps its
            // default pose, with no bot timer and no crown check for this phase.
            throw std::runtime_error("the room state is not readable");
        }
        if (_state->isBot) {
            // A quarter of the decision time, after dividing by 1000: a decisionTimeout of 20000
            // gives 5, so the bot starts running at a random moment between 2 and 5 seconds.
            const float timeout =
                static_cast<float>(roomReference->ServerGameConfig.gameParameters.decisionTimeout) / 1000.0f *
                0.25f;
            Invoke([this] { SetBotRunningState(); }, engine::Random::Range(2.0f, timeout));
        }
        if (roomReference->room->State().matchState.turnNumber != 1) {
            // Put off by a frame so that the money is compared after the change callbacks now
            // running have finished.
            StartCoroutine(DelayFirstPlayerUpdate());
        }
    } catch (const std::exception& error) {
        engine::Log::Error("{0}", error.what());
    }
}

void EnemyPlayerController::ShowCurrentActionState() {
    if (animator == nullptr || _state == nullptr) {
        return;
    }
    const std::string& action = _state->action;
    int trigger = 0;
    if (action == "DUMPSTER") {
        trigger = SetDumpster;
    } else if (action == "GAS_STATION") {
        trigger = SetGasStation;
    } else if (action == "SPECIALIST") {
        trigger = SetExpert;
    } else if (action == "BUYER") {
        trigger = SetPawn;
    } else if (action == "AUCTION") {
        trigger = SetAuction;
    } else {
        // An empty or unlisted action leaves both the pose and previousState untouched.
        return;
    }
    // Only action poses and the default one are recorded here; SetRunningAnimation leaves
    // previousState alone.
    previousState = trigger;
    animator->SetTrigger(trigger);
}

void EnemyPlayerController::ShowDefaultAnimation() {
    if (animator != nullptr) {
        previousState = SetDefault;
        animator->SetTrigger(SetDefault);
    }
}

void EnemyPlayerController::SetRunningAnimation() {
    if (animator != nullptr) {
        animator->SetTrigger(SetRunning);
    }
}

void EnemyPlayerController::SetBotRunningState() {
    // The delayed call can arrive after the phase has ended, and without this test the bot would
    // run in place of its action pose.
    if (InDecisionPhase()) {
        SetRunningAnimation();
    }
}

engine::Coroutine EnemyPlayerController::DelayFirstPlayerUpdate() {
    co_await engine::NextFrame{};
    UpdateFirstPlayer();
}

void EnemyPlayerController::UpdateFirstPlayer() {
    if (roomReference == nullptr || roomReference->room == nullptr || crownAnimator == nullptr ||
        _state == nullptr) {
        return;
    }
    const auto& players = roomReference->room->State().players;
    const PlayerState* top = nullptr;
    // A stable sort's first element: the first of the players with the most money, in map order.
    for (std::size_t i = 0; i < players.Count(); ++i) {
        const PlayerState* player = players.At(i);
        // The strict comparison keeps the first of several equal players.
        if (player != nullptr && (top == nullptr || player->money > top->money)) {
            top = player;
        }
    }
    if (top == nullptr) {
        return;
    }
    // Compares money, not identity, so everyone tied at the top wears the crown: with 500, 500 and
    // 300 the first two figures are both leaders.
    const bool leader = top->money == _state->money;
    // Fires only when the lead changes hands for this figure; a leader that stays one does not
    // replay the animation.
    if (leader && !isLeader) {
        // Clears the opposite trigger first, so that one still pending cannot play after this one
        // and leave the crown in the wrong state.
        crownAnimator->ResetTrigger(LoseCrown);
        crownAnimator->SetTrigger(GainCrown);
    } else if (!leader && isLeader) {
        crownAnimator->ResetTrigger(GainCrown);
        crownAnimator->SetTrigger(LoseCrown);
    }
    // Kept for the next turn's comparison; the early returns above leave the old value standing.
    isLeader = leader;
}

} // namespace Korvadel
