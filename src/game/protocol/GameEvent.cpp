// GameEvent: raising a channel without arguments.
#include "game/protocol/GameEvent.h"

#include "game/protocol/GameEventListener.h"

namespace Korvadel::Scripts::NotificationSystem {

void GameEvent::Raise() {
    _listeners.Raise([](GameEventListener& listener) { listener.OnEventRaised(); });
}

} // namespace Korvadel::Scripts::NotificationSystem
