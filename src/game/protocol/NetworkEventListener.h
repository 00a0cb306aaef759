// NetworkEventListener: a component that answers one NetworkEvent with its Response while its object is
// active.
#pragma once

#include "engine/Component.h"
#include "engine/Event.h"
#include "game/protocol/NetworkEvent.h"

namespace Korvadel::Scripts::NotificationSystem {

// Calls take the sender and the event arguments of the raise.
using NetworkResponseEvent = engine::Event<const NetworkSender&, const NetworkArgs&>;

class NetworkEventListener : public engine::Component {
public:
    // A network listener always names its channel.
    explicit NetworkEventListener(NetworkEvent& channel) : Event(&channel) {}
    ~NetworkEventListener() override;

    NetworkEvent* Event;
    NetworkResponseEvent Response;

    // Called by the channel: invokes Response with both arguments.
    void OnEventRaised(const NetworkSender& sender, const NetworkArgs& args);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    NetworkEvent* _registeredWith =
        nullptr; // the channel it is on, so a later change of Event cannot strand it
};

} // namespace Korvadel::Scripts::NotificationSystem
