// LockPopupsController: follows the lock round's lock states and, when the lock decision falls to the
// local player, opens the lock offer or, without a lock token, passes at once with "no_lock".
#pragma once

#include "engine/Component.h"
#include "engine/Template.h"
#include "net/schema/Record.h"
#include "net/schema/Signal.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class LockState;

namespace Korvadel::Scripts::Networking {
struct RoomReference;
} // namespace Korvadel::Scripts::Networking

namespace engine {
class GameObject;
} // namespace engine

namespace Korvadel {

// One in the game scene, on the lock round's group (activated at the match load). The order of the
// decisions and who decides now come only from the lock states: the local player decides in a lock
// state whose `playerOrder` under its `lockingIndex` is the local player's id.
//
// A decision the server will not wait for is never answered: the last player of an order locks nobody
// (the server has already moved on), so no offer opens and nothing is sent for it. The same position
// of the same lock state is offered once.
//
// What the server made of the answer is checked: a "lock" it did not take (the lock state moved on
// with another `lockedBy`) and an answer still pending when the lock phase ends are logged as errors,
// and "NOT ACCEPTED" floats over the local player's place.
class LockPopupsController : public engine::Component {
public:
    engine::Template blockPopupTemplate; // carries a BlockPopup; inactive until set up
    Scripts::Networking::RoomReference* roomReference = nullptr;

    void OnAddLockState(const std::string& key, LockState& lockState);
    void LockStateOnChange(net::schema::ChangeList changes);
    bool IsLocalLock(const LockState& lockState) const;
    void OfferLockIfHasToken(LockState& lockState);
    // The new offer popup, set up and active (null without a template).
    engine::GameObject* InstantiatePopup(LockState& lockState);

    std::string_view LocalPlayerId() const { return _localPlayerId; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    // The local player's answer to one decision, kept until the server shows what it made of it.
    struct Pending {
        const LockState* lockState = nullptr;
        std::int32_t position = -1;
        std::string command; // "lock" or "no_lock"
    };
    void Answered(const LockState& lockState, std::string command);
    void CheckVerdict(const LockState& lockState);
    void OnMatchStateChanged(net::schema::ChangeList changes);
    void Forget(const LockState& lockState);
    void ShowNotTaken() const;
    void Send(const char* command);

    std::string _localPlayerId;
    net::schema::Subscription _addSubscription;
    net::schema::Subscription _removeSubscription;
    net::schema::Subscription _matchSubscription;
    struct Watched {
        const LockState* lockState = nullptr;
        net::schema::Subscription subscription;
    };
    std::vector<Watched> _watched;
    const LockState* _offeredState = nullptr; // the last decision offered or answered
    std::int32_t _offeredPosition = -1;
    std::vector<Pending> _pending;
};

} // namespace Korvadel
