// BlockedPopup: what a locked player sees in the action phase instead of its destination's popup: the
// players locked this turn, the lock sound, and after a wait the end of the action with "end_action".
#pragma once

#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/Coroutine.h"
#include "net/schema/Record.h"
#include "net/schema/Signal.h"

#include <vector>

namespace Korvadel::Scripts::Networking {
struct RoomReference;
} // namespace Korvadel::Scripts::Networking

namespace Korvadel::Networking {
class AnalyticsController;
} // namespace Korvadel::Networking

namespace Korvadel {

class CountdownTimer;
class LockPlayerCell;
struct SoundReference;

// Created active by the action popup dispatch. "end_action" goes out `blockDelay` seconds after it
// opens, while the action phase lasts and the local action has not ended: once the phase is over the
// server would refuse it, so a popup leaving with the phase sends nothing.
class BlockedPopup : public engine::Component {
public:
    static inline const int Show = engine::Animator::StringToHash("Show");
    static inline const int Exit = engine::Animator::StringToHash("Exit");

    Scripts::Networking::RoomReference* roomReference = nullptr;
    std::vector<LockPlayerCell*> lockedPlayerCells;
    engine::Animator* animator = nullptr;
    SoundReference* soundReference = nullptr;
    float destroyDelay = 0.5f;
    float blockDelay = 4.0f;
    CountdownTimer* timer = nullptr;        // optional: counts the wait down
    engine::Label* lockedCaption = nullptr; // optional: over the cells, "LOCKED OUT BY" or "LOCKED THIS TURN"
    Networking::AnalyticsController* analyticsController = nullptr; // the shared one, taken on activation

    // The cells show who locked the local player out, from the lock state of its place; when no lock
    // state names a locker (a record the client joined too late for), the players locked this turn.
    void SetupPopup();
    // The id of the player who locked the local player out this turn; empty when none is known.
    std::string Locker() const;
    engine::Coroutine WaitAndSetActionReady();
    void Hide();
    bool hiding() const { return _hiding; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnMatchStateChanged(net::schema::ChangeList changes);

    bool _hiding = false;
    net::schema::Subscription _matchSubscription;
};

} // namespace Korvadel
