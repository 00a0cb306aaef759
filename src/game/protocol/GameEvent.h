// GameEvent: an event channel without arguments (the room connection states raise one each).
#pragma once

#include "game/protocol/ChannelListeners.h"

#include <cstddef>
#include <string>

namespace Korvadel::Scripts::NotificationSystem {

class GameEventListener;

// A shared asset: it lives for the whole run (longer than any scene) and keeps its listener list
// across scene loads. Senders raise it without knowing who listens.
class GameEvent {
public:
    explicit GameEvent(std::string name = {}) : _name(std::move(name)) {}
    GameEvent(const GameEvent&) = delete;
    GameEvent& operator=(const GameEvent&) = delete;

    const std::string& name() const { return _name; }

    // Appends `listener`; registering the same listener twice puts it on the list twice.
    void RegisterListener(GameEventListener* listener) { _listeners.Register(listener); }
    // Removes the first occurrence of `listener`, if any.
    void UnregisterListener(GameEventListener* listener) { _listeners.Unregister(listener); }
    // Calls OnEventRaised on every listener, from the most recently registered to the first (see
    // ChannelListeners for what happens to the list during the raise). No listeners: nothing.
    void Raise();

    std::size_t ListenerCount() const { return _listeners.Count(); }

private:
    std::string _name;
    ChannelListeners<GameEventListener> _listeners;
};

} // namespace Korvadel::Scripts::NotificationSystem
