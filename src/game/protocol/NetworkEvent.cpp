// NetworkEvent: raising a channel with the room client's arguments.
#include "game/protocol/NetworkEvent.h"

#include "game/protocol/NetworkEventListener.h"

namespace Korvadel::Scripts::NotificationSystem {

void NetworkEvent::Raise(const NetworkSender& sender, const NetworkArgs& args) {
    _listeners.Raise([&](NetworkEventListener& listener) { listener.OnEventRaised(sender, args); });
}

} // namespace Korvadel::Scripts::NotificationSystem
