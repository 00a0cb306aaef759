// EnemyPlayerController: the figure of one player on the city map (and the base of
// LocalPlayerController): name, avatar, money, gas, lock-token badge, a pose that follows the turn
// phase and the chosen destination, and the crown on whoever leads in money.
#pragma once

#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/Coroutine.h"
#include "net/schema/Record.h"
#include "net/schema/Signal.h"

#include <string_view>

class PlayerState;

namespace Korvadel::Scripts::Networking {
struct RoomReference;
} // namespace Korvadel::Scripts::Networking

namespace Korvadel::Lobby {
struct AvatarList;
} // namespace Korvadel::Lobby

namespace engine {
class GameObject;
class Image;
class Label;
} // namespace engine

namespace Korvadel {

class FigurePose;

// Lifecycle: idle until Connect. While active and connected it follows its player's record and the
// match state (subscribed in Connect or OnEnable, unsubscribed in OnDisable). It only reads the state.
class EnemyPlayerController : public engine::Component {
public:
    static constexpr std::string_view DecisionState = "DECISION";
    static constexpr std::string_view ActionState = "ACTION";

    // The animation triggers, shared by every figure.
    static inline const int SetDefault = engine::Animator::StringToHash("Set_Default");
    static inline const int SetRunning = engine::Animator::StringToHash("Set_Running");
    static inline const int SetDumpster = engine::Animator::StringToHash("Set_Dumpster");
    static inline const int SetGasStation = engine::Animator::StringToHash("Set_Gas_Station");
    static inline const int SetExpert = engine::Animator::StringToHash("Set_Expert");
    static inline const int SetPawn = engine::Animator::StringToHash("Set_Pawn");
    static inline const int SetAuction = engine::Animator::StringToHash("Set_Auction");
    static inline const int GainCrown = engine::Animator::StringToHash("GainCrown");
    static inline const int LoseCrown = engine::Animator::StringToHash("LoseCrown");

    engine::Label* enemyName = nullptr;            // the player's name; required
    engine::Label* money = nullptr;                // optional: "$" and the money
    engine::Label* gas = nullptr;                  // optional
    engine::GameObject* lockToken = nullptr;       // optional: shown while lockTokens > 0
    engine::Image* playerAvatar = nullptr;         // optional: the in-game avatar picture
    const Lobby::AvatarList* AvatarList = nullptr; // the avatar catalogue
    engine::Animator* animator = nullptr;          // optional: the pose
    engine::Animator* crownAnimator = nullptr;     // optional: the crown
    bool isLeader = false;                         // wears the crown
    int previousState = SetDefault;                // the pose trigger set last (default or destination)
    Scripts::Networking::RoomReference* roomReference = nullptr; // set by Connect
    // Additions of this game's figures, both optional: the body in the avatar's look (its pictures are
    // the avatar's figureSprites), and the badge that marks a bot.
    FigurePose* figurePose = nullptr;
    engine::GameObject* botBadge = nullptr;
    // Optional: "reconnecting..." while a human's connection is lost (connected false); the gas row
    // (gasIcon, gas, the badges) makes way for it.
    engine::GameObject* reconnecting = nullptr;
    engine::GameObject* gasIcon = nullptr; // optional
    float nameFontSize = 22.0f; // the name's largest size; a long name is set smaller to fit its label

    // Binds the figure to a player: name and avatar at once; subscriptions and status only while
    // enabled (else at activation).
    virtual void Connect(PlayerState* state, Scripts::Networking::RoomReference* roomRef);
    // Gas, money and the lock-token badge from the record.
    void UpdateStatus();
    void ResolveTurnStateChange(std::string_view turnState);
    virtual void SetupDecisionState();
    void ShowCurrentActionState();
    void ResetToCurrentActionState() { ShowCurrentActionState(); }
    void ShowDefaultAnimation();
    void SetRunningAnimation();
    void SetBotRunningState();
    engine::Coroutine DelayFirstPlayerUpdate();
    void UpdateFirstPlayer();

    PlayerState* playerState() const { return _state; }

protected:
    void OnEnable() override;
    void OnDisable() override;

    void OnChangeMatchState(net::schema::ChangeList changes);
    void OnPlayerChange(net::schema::ChangeList changes);

    PlayerState* _state = nullptr;

private:
    void Subscribe();
    void FitName();
    bool InDecisionPhase() const;

    net::schema::Subscription _playerSubscription;
    net::schema::Subscription _matchSubscription;
};

} // namespace Korvadel
