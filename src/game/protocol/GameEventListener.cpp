// GameEventListener: keeping a listener on its channel while its object is active.
#include "game/protocol/GameEventListener.h"

#include "game/protocol/GameEvent.h"

namespace Korvadel::Scripts::NotificationSystem {

GameEventListener::~GameEventListener() {
    // Normally OnDisable has already taken it off; this covers a listener freed without a cascade.
    if (_registeredWith != nullptr) {
        _registeredWith->UnregisterListener(this);
    }
}

void GameEventListener::OnEventRaised() {
    Response.Invoke();
}

void GameEventListener::OnEnable() {
    if (Event != nullptr) {
        Event->RegisterListener(this);
        _registeredWith = Event;
    }
}

void GameEventListener::OnDisable() {
    if (_registeredWith != nullptr) {
        _registeredWith->UnregisterListener(this);
        _registeredWith = nullptr;
    }
}

} // namespace Korvadel::Scripts::NotificationSystem
