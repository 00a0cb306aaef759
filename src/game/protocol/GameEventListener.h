// GameEventListener: a component that answers one GameEvent with its Response while its object is active.
#pragma once

#include "engine/Component.h"
#include "engine/Event.h"

namespace Korvadel::Scripts::NotificationSystem {

class GameEvent;

class GameEventListener : public engine::Component {
public:
    GameEventListener() = default;
    explicit GameEventListener(GameEvent* channel) : Event(channel) {}
    ~GameEventListener() override;

    // The channel; without one, becoming active or inactive does nothing. Set it before the object
    // becomes active (the scene builder does).
    GameEvent* Event = nullptr;
    // The calls made when the channel is raised (each guarded by engine::Event).
    engine::Event<> Response;

    // Called by the channel: invokes Response.
    void OnEventRaised();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    GameEvent* _registeredWith = nullptr; // the channel it is on, so a later change of Event cannot strand it
};

} // namespace Korvadel::Scripts::NotificationSystem
