// GasStationPopup: the refuelled player's full tank: its card with the gas the server gave, the look of
// holding a lock token or not, and the confirmation that ends the action.
#pragma once

#include "engine/Animator.h"
#include "engine/Component.h"
#include "net/schema/Record.h"
#include "net/schema/Signal.h"

class PlayerState;

namespace Korvadel::Scripts::Networking {
struct RoomReference;
} // namespace Korvadel::Scripts::Networking

namespace engine {
class Button;
} // namespace engine

namespace Korvadel {

struct SoundReference;

// Created active by the action popup dispatch once per gas station visit; it leaves (the exit animation,
// then destruction `destroyDelay` seconds later) when confirmed or when the action phase ends, and
// listens to the match state until then. Only the first confirmation sends "end_action": the server
// takes one per action.
class GasStationPopup : public engine::Component {
public:
    static inline const int BlockOn = engine::Animator::StringToHash("BlockOn");
    static inline const int BlockOff = engine::Animator::StringToHash("BlockOff");
    static inline const int Exit = engine::Animator::StringToHash("Exit");

    Scripts::Networking::RoomReference* roomReference = nullptr;
    SoundReference* soundReference = nullptr;
    PlayerState* playerState = nullptr; // the local player's record, cached at creation
    engine::Animator* animator = nullptr;
    float destroyDelay = 0.5f;
    engine::Button* confirmButton = nullptr; // optional: made inert once confirmed

    void Show();
    void OnConfirmButton();
    void Hide();
    void OnChangeMatchState(net::schema::ChangeList changes);
    bool hiding() const { return _hiding; }

protected:
    void Awake() override;
    void Start() override;

private:
    bool _hiding = false;
    net::schema::Subscription _matchSubscription;
};

} // namespace Korvadel
