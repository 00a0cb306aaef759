// KeepNewestInstance: the start-up of a component of which one instance lives at a time across scenes.
#pragma once

#include "engine/GameObject.h"

namespace engine {

// Called from the component's Awake: destroys the object of every other active instance of T (at the
// end of the frame, as Destroy does), so the newest one survives, and keeps `component`'s object
// across single scene loads. Reloading the scene that creates T therefore replaces the old instance.
template <class T>
void KeepNewestInstance(T& component) {
    for (T* other : FindObjectsOfType<T>()) {
        if (other != &component) {
            Destroy(other->gameObject());
        }
    }
    DontDestroyOnLoad(component.gameObject());
}

} // namespace engine
