// NetworkEventListener: keeping a listener on its channel while its object is active.
#include "game/protocol/NetworkEventListener.h"

namespace Korvadel::Scripts::NotificationSystem {

// Keeps the channel from holding a pointer to a dead or disabled listener. OnEnable registers and
// remembers the channel; OnDisable unregisters from that one and clears it, so the destructor only
// acts if OnDisable did not run.
NetworkEventListener::~NetworkEventListener() {
    if (_registeredWith != nullptr) {
        _registeredWith->UnregisterListener(this);
    }
}

void NetworkEventListener::OnEventRaised(const NetworkSender& sender, const NetworkArgs& args) {
    Response.Invoke(sender, args);
}

void NetworkEventListener::OnEnable() {
    Event->RegisterListener(this);
    _registeredWith = Event;
}

void NetworkEventListener::OnDisable() {
    if (_registeredWith != nullptr) {
        _registeredWith->UnregisterListener(this);
        _registeredWith = nullptr;
    }
}

} // namespace Korvadel::Scripts::NotificationSystem
