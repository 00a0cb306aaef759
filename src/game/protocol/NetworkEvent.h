// NetworkEvent: an event channel that carries the room client's sender and event arguments (the
// connection and room callbacks raise one each).
#pragma once

#include "game/protocol/ChannelListeners.h"

#include <any>
#include <cstddef>
#include <string>

namespace Korvadel::Scripts::NotificationSystem {

class NetworkEventListener;

// What a network raise passes on unchanged. The sender is the room client (net::Client*) or the room
// (net::Room<GlobalState>*) that called back. The arguments are the room client's own: a
// std::string error message for the error events, the message payload (net::Value) for the room
// message, a NetworkStateChange for the state change, and an empty std::any otherwise.
using NetworkSender = std::any;
using NetworkArgs = std::any;

class NetworkEvent {
public:
    explicit NetworkEvent(std::string name = {}) : _name(std::move(name)) {}
    NetworkEvent(const NetworkEvent&) = delete;
    NetworkEvent& operator=(const NetworkEvent&) = delete;

    const std::string& name() const { return _name; }

    // As GameEvent: append (twice is allowed) and remove the first occurrence.
    void RegisterListener(NetworkEventListener* listener) { _listeners.Register(listener); }
    void UnregisterListener(NetworkEventListener* listener) { _listeners.Unregister(listener); }
    // Calls OnEventRaised(sender, args) on every listener, last registered first, passing both unchanged.
    void Raise(const NetworkSender& sender, const NetworkArgs& args);

    std::size_t ListenerCount() const { return _listeners.Count(); }

private:
    std::string _name;
    ChannelListeners<NetworkEventListener> _listeners;
};

} // namespace Korvadel::Scripts::NotificationSystem
