// Component: the base of every behaviour attached to a GameObject, and the one place where the order
// of the lifecycle hooks is documented.
//
// Lifecycle (each hook is called by the engine, guarded; components never call their own hooks):
//   Awake()       called when the object is active in the hierarchy for the first time: at once inside
//                 AddComponent on an active object, at the end of Instantiate/scene building for the
//                 objects built active, or inside SetActive(true) for an object built inactive. Once.
//   OnEnable()    called right after Awake, and again each time the component becomes active and enabled
//                 (its object becomes active in the hierarchy, or SetEnabled(true)).
//   Start()       called once, at the start of the first frame's Update step in which the component is
//                 active and enabled, before any Update of that frame. A component added during an
//                 Update step starts in the next frame.
//   Update(dt)    called every frame while active and enabled, after Start, with Time::deltaTime().
//   OnDisable()   called each time it stops being active and enabled (its object or a parent is
//                 deactivated, SetEnabled(false)), and before OnDestroy if it was enabled.
//   OnDestroy()   called once when its object is destroyed (at the end of the frame of Destroy, after
//                 the delay of Destroy(obj, s), or when its scene is unloaded), only if Awake ran.
//
// Activation cascades go down the tree in hierarchy order (parent first, then children in order, and
// on each object its components in the order they were added); for each component Awake and OnEnable
// run together before the next component. Deactivation sets activeInHierarchy false over the whole
// subtree first, then calls OnDisable in the same order. Destruction of a subtree: OnDisable (as for a
// deactivation), then OnDestroy in hierarchy order, then the objects are freed. A component added
// inside a hook of an active object gets its Awake and OnEnable at once, inside AddComponent.
//
// A hook that throws is logged at error level as `Exception in <Type>.<Hook> on "<object>": <what>`
// and the engine goes on with the next call.
//
// Update order between components is the order in which they were created. A component whose class
// does not override Update is dropped from the per-frame list after its first frame, so it costs
// nothing per frame.
#pragma once

#include "engine/Coroutine.h"
#include "engine/Object.h"

#include <cstddef>
#include <functional>
#include <string>

namespace engine {

class GameObject;

class Component : public Object {
public:
    ~Component() override;

    GameObject* gameObject() const { return _gameObject; }

    // A disabled component gets no Start, Update or render, but keeps its coroutines and invokes.
    bool enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    // Enabled and its object active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Shortcut for gameObject()->GetComponent<T>() (defined in GameObject.h).
    template <class T>
    T* GetComponent() const;

    // Starts a timed sequence owned by this component and runs it up to its first wait (see
    // Coroutine.h). Refused with an error in the log when the object is inactive in the hierarchy or
    // being destroyed (an empty handle is returned).
    CoroutineHandle StartCoroutine(Coroutine sequence);
    // Stops a sequence started by this component; an ended or foreign handle does nothing.
    void StopCoroutine(const CoroutineHandle& handle);
    void StopAllCoroutines();

    // Calls `fn` once, guarded, in the timed-sequence step of the first frame at least `seconds`
    // after now (the next frame at the earliest). Invokes keep running while the object is inactive
    // and end when it is destroyed.
    InvokeHandle Invoke(std::function<void()> fn, float seconds);
    void CancelInvoke();                    // all of this component's pending invokes
    void CancelInvoke(InvokeHandle handle); // just one
    bool IsInvoking() const;

    // The dynamic type name without namespaces (for logs), e.g. "GameController".
    std::string TypeName() const;

protected:
    Component() = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update(float dt); // the default marks the component as not updating
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class GameObject;
    friend class Engine;

    GameObject* _gameObject = nullptr;
    bool _enabled = true;
    bool _awoken = false;         // Awake has run
    bool _enableNotified = false; // OnEnable ran and OnDisable has not since
    bool _started = false;        // Start has run
    bool _startQueued = false;    // waiting in the engine's start list
    bool _updates = true;         // false once the default Update has run: the class does not override it
    int _coroutineCount = 0;      // running sequences owned by this component
    int _invokeCount = 0;         // pending invokes owned by this component
    std::size_t _updateIndex = 0; // slot in the engine's per-frame list
};

} // namespace engine
