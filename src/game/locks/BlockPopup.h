// BlockPopup: the lock offer: the local player, the players after it in the lock state's order (the ones
// a lock takes the action from), and the choice between "lock" and "no_lock".
#pragma once

#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "net/schema/Record.h"
#include "net/schema/Signal.h"

#include <cstdint>
#include <string>
#include <vector>

class LockState;

namespace Korvadel::Scripts::Networking {
struct RoomReference;
} // namespace Korvadel::Scripts::Networking

namespace Korvadel::Networking {
class AnalyticsController;
} // namespace Korvadel::Networking

namespace engine {
class Button;
class Label;
} // namespace engine

namespace Korvadel {

class CountdownTimer;
class LockPlayerCell;

// Created inactive by LockPopupsController, set up, then activated. It leaves (the exit animation,
// then destruction `destroyDelay` seconds later) when the player answers, when the lock phase ends,
// and when the decision is no longer the local player's (the server's lock timeout passed it on):
// the last two send nothing. Only the first press answers: the server takes one answer per decision.
class BlockPopup : public engine::Component {
public:
    static inline const int Show = engine::Animator::StringToHash("Show");
    static inline const int Exit = engine::Animator::StringToHash("Exit");

    Scripts::Networking::RoomReference* roomReference = nullptr;
    LockPlayerCell* localPlayerCell = nullptr;
    std::vector<LockPlayerCell*> enemyPlayerCells;
    engine::Animator* animator = nullptr;
    Networking::AnalyticsController* analyticsController = nullptr; // null: the shared one
    float destroyDelay = 0.5f;
    engine::Label* tokenCountText = nullptr; // optional: the local player's lock tokens, "{0}"
    engine::Button* lockButton = nullptr;    // optional: made inert once answered
    engine::Button* passButton = nullptr;    // optional: made inert once answered
    CountdownTimer* timer = nullptr;         // optional: the offer's seconds left

    // Raised with "lock" or "no_lock" right after it is sent.
    engine::Event<const std::string&> onAnswered;

    // The player ids under the keys of `playerOrder` greater than `lockingIndex`, in the map's order:
    // the players who come after the deciding one. Keys that are not decimal numbers are left out.
    static std::vector<std::string> Opponents(const LockState& lockState);

    void SetupBlockPopup(LockState& lockState);
    void PressLock();
    void PressPass();
    void Hide();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // Sends `command` unless the popup has answered or is leaving; true when it was sent. A press past
    // the last moment an answer reaches the server (PhaseClock) floats "TOO LATE" over the local
    // player's place and the popup leaves.
    bool Answer(const char* command);
    void OnMatchStateChanged(net::schema::ChangeList changes);
    void OnLockStateChanged(net::schema::ChangeList changes);
    Networking::AnalyticsController& Analytics() const;

    LockState* _lockState = nullptr;
    std::int32_t _offeredPosition = -1;
    bool _answered = false;
    bool _hiding = false;
    net::schema::Subscription _matchSubscription;
    net::schema::Subscription _lockSubscription;
    net::schema::Subscription _lockRemoveSubscription;
};

} // namespace Korvadel
