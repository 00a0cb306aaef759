// DumpsterPopup: the item a player found at the dumpster, the action's countdown and the confirmation,
// which ends the action or, when the find takes the player over the item limit, hands over to the
// discard interface.
#pragma once

#include "engine/Animator.h"
#include "engine/Component.h"
#include "net/schema/Record.h"
#include "net/schema/Signal.h"

#include <cstdint>

class PlayerState;

namespace Korvadel::Scripts::Networking {
struct RoomReference;
} // namespace Korvadel::Scripts::Networking

namespace engine {
class Button;
} // namespace engine

namespace Korvadel {

class CountdownTimer;
class ItemCellButton;
struct SoundReference;

// Created active by the action popup dispatch once per dumpster visit; a visit ends with the
// confirmation or with the end of the action phase, and either deactivates the popup (it is not
// destroyed). It listens to the match state only while active.
class DumpsterPopup : public engine::Component {
public:
    static inline const int Show = engine::Animator::StringToHash("Show");

    Scripts::Networking::RoomReference* roomReference = nullptr;
    ItemCellButton* newItem = nullptr; // the item just found
    engine::Animator* animator = nullptr;
    engine::Button* confirmButton = nullptr; // its click is bound to OnConfirmButton by the scene
    SoundReference* soundReference = nullptr;
    CountdownTimer* timer = nullptr;

    void OnConfirmButton();
    void ClosePopup();
    // The local player's item count: the sum of every count in its `items`.
    std::int32_t CountItems() const;
    void MatchStateOnOnChange(net::schema::ChangeList changes);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Send(const char* command);

    PlayerState* _playerState = nullptr;
    std::int32_t _itemLimit = 0;
    net::schema::Subscription _matchSubscription;
};

} // namespace Korvadel
