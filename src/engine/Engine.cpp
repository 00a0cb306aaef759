// Engine: the frame loop, the lifecycle cascades, destruction, timed sequences and invokes.
#include "engine/Engine.h"

#include "engine/CoroutineRecord.h"
#include "engine/GameObject.h"
#include "engine/Guard.h"
#include "engine/Log.h"
#include "engine/Renderable.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/SettingsFile.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <vector>

namespace engine {

namespace {
// Per thread: a process may step several engines, each on one thread at a time (the load tool).
thread_local Engine* gCurrent = nullptr;
// The engines alive on this thread, so that a destroyed engine never hands "current" to a dead one.
thread_local std::vector<Engine*> gAlive;

// Frame time is compared with a little slack so that a wait of 1 s under a 1/60 s step ends in frame
// 60 and not 61 because of rounding (waits are given as float seconds).
constexpr double TimeSlack = 1e-5;

// Stands in for the backend's clock when there is none. Only differences between two readings are
// used (against _clockStart), so the epoch it counts from does not matter.
double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// CallHook builds this text only after a hook has thrown, so the component and its object must
// still exist at that point.
std::string Where(const char* hook, const Component& component) {
    return fmt::format("{}.{} on \"{}\"", component.TypeName(), hook, component.gameObject()->name());
}

// Hooks running right now (they nest): scene changes asked for inside one must wait.
thread_local int gHookDepth = 0;

// The catch takes whatever the hook throws, so the decrement is reached in either case and the
// depth stays balanced. An Awake that triggers another component's Awake raises it to 2, and
// CanChangeScenesNow answers false until the outermost hook has returned.
template <class Fn>
void CallHook(const char* hook, Component& component, Fn&& fn) {
    ++gHookDepth;
    try {
        fn();
    } catch (...) {
        LogCurrentException(Where(hook, component));
    }
    --gHookDepth;
}
} // namespace

// The new engine becomes current at once and remembers the one it displaces, so engines on a
// thread can nest. A configured seed makes the random sequence repeatable. The clock reading taken
// last is the zero point for frame times when no fixed step is set.
Engine::Engine(EngineConfig config) : _config(std::move(config)) {
    _previous = gCurrent;
    gCurrent = this;
    gAlive.push_back(this);
    if (_config.seed) {
        _random.seed(*_config.seed);
    } else {
        _random.seed(std::random_device{}());
    }
    _clockStart = _config.backend != nullptr ? _config.backend->Now() : SteadySeconds();
}

// Objects go first, while scenes, sequences, invokes and services still exist for their OnDestroy
// hooks to use. Pending scene requests are dropped so that none is carried out during teardown.
// Services are then released from the back of the list, one at a time, so a later one can still
// use an earlier one while it is being destroyed.
Engine::~Engine() {
    Engine* outer = gCurrent;
    gCurrent = this; // hooks run during teardown still see this engine
    _shuttingDown = true;
    _sceneRequests.clear();
    // OnDestroy hooks may still create objects (even a scene): repeat until everything is gone.
    for (int round = 0; round < 16; ++round) {
        bool destroyedAny = false;
        for (std::size_t i = 0; i < _scenes.size(); ++i) {
            // The loop ends because DestroyNow takes the root out of _roots. Roots are reached by
            // index and back() because hooks may add objects or scenes meanwhile; those are picked
            // up here or in the next round.
            while (!_scenes[i]->_roots.empty()) {
                DestroyNow(*_scenes[i]->_roots.back());
                destroyedAny = true;
            }
        }
        while (_keptScene && !_keptScene->_roots.empty()) {
            DestroyNow(*_keptScene->_roots.back());
            destroyedAny = true;
        }
        if (!destroyedAny) {
            break;
        }
    }
    _scenes.clear();
    _keptScene.reset();
    _sequences.clear();
    _invokes.clear();
    while (!_services.empty()) {
        _services.pop_back();
    }
    std::erase(gAlive, this);
    // If this engine was current, the one it displaced comes back; otherwise the engine that was
    // current stays so. With A created before B, destroying B restores A, but if A has already
    // gone it is not in gAlive and current becomes null.
    Engine* restored = outer == this ? _previous : outer;
    gCurrent = std::find(gAlive.begin(), gAlive.end(), restored) != gAlive.end() ? restored : nullptr;
}

void Engine::MakeCurrent() {
    gCurrent = this;
}

// Draws again without advancing time or the frame count. Setting _inFrame makes a RunFrame called
// from a Draw refuse to run, and makes CanChangeScenesNow false while objects are being drawn.
void Engine::Redraw() {
    if (_inFrame || _config.backend == nullptr) {
        return;
    }
    Engine* outer = gCurrent;
    gCurrent = this;
    _inFrame = true;
    Render();
    _inFrame = false;
    gCurrent = outer;
}

Engine* Engine::Current() {
    return gCurrent;
}

// For callers that cannot work without an engine: it throws where Current() would return null.
Engine& Engine::Require() {
    if (gCurrent == nullptr) {
        throw std::logic_error("no engine");
    }
    return *gCurrent;
}

void Engine::RunFrames(int count) {
    for (int i = 0; i < count; ++i) {
        RunFrame();
    }
}

// The order of the steps is a contract: input, Start and Update, sequences, invokes, tweens,
// destruction, scene changes, drawing. Time is fixed before the first step, so every step of a
// frame sees the same _time and _deltaTime.
void Engine::RunFrame() {
    if (_inFrame) {
        Log::Error("RunFrame called inside a frame (frame {0}); ignored", _frameCount);
        return;
    }
    gCurrent = this;
    _inFrame = true;
    ++_frameCount;
    const double previous = _time;
    // With the scale never changed this is frame x step (or the clock) exactly: a scale of 1 adds nothing.
    if (_config.fixedStep > 0.0) {
        // Time is computed from the last scale change rather than summed frame by frame, so
        // rounding does not build up. With a step of 0.02, a base time of 2.4 at frame 120 and a
        // scale of 0.5, frame 130 is at 2.4 + 10 x 0.02 x 0.5 = 2.5.
        _time = _scaleBaseTime +
                static_cast<double>(_frameCount - _scaleBaseFrame) * _config.fixedStep * _timeScale;
    } else {
        const double now = _config.backend != nullptr ? _config.backend->Now() : SteadySeconds();
        // Taking the larger value keeps time from running backwards if the clock does, so
        // _deltaTime is not negative here.
        _time = std::max(previous, _scaleBaseTime + (now - _clockStart - _scaleBaseClock) * _timeScale);
    }
    _deltaTime = static_cast<float>(_time - previous);

    using Clock = std::chrono::steady_clock;
    auto mark = Clock::now();
    // Adds the time since the previous mark to a running total and moves the mark, so consecutive
    // calls split the frame without gaps. The totals grow over all frames; dividing by
    // _stageTimes.frames gives an average.
    auto stage = [&mark](double& total) {
        const auto now = Clock::now();
        total += std::chrono::duration<double>(now - mark).count();
        mark = now;
    };
    ProcessInput();
    stage(_stageTimes.input);
    RunStartsAndUpdates();
    stage(_stageTimes.update);
    RunSequences();
    RunInvokes();
    stage(_stageTimes.sequences);
    tweenStep.Invoke(_deltaTime);
    stage(_stageTimes.tweens);
    // Objects due now are gone before scenes change, so a scene's hooks do not meet them.
    ProcessDestructions();
    ProcessSceneRequests();
    ProcessDestructions(); // objects destroyed by OnDestroy/Awake hooks of the scene changes
    stage(_stageTimes.endOfFrame);
    if (_config.backend != nullptr) {
        Render(); // still inside the frame: whatever a Draw asks to destroy or load waits for the next one
    }
    stage(_stageTimes.render);
    ++_stageTimes.frames;
    _inFrame = false;
}

// Rebases time at the moment of the change, so the new scale applies only from here on and _time
// does not jump. Without new bases, going from 1 to 0.5 at time 10 would put the next frame near
// 5. Negative scales count as 0, which stops time while frames go on.
void Engine::SetTimeScale(double scale) {
    scale = std::max(0.0, scale);
    if (scale == _timeScale) {
        return;
    }
    _scaleBaseTime = _time;
    _scaleBaseFrame = _frameCount;
    if (_config.fixedStep <= 0.0) {
        const double now = _config.backend != nullptr ? _config.backend->Now() : SteadySeconds();
        _scaleBaseClock = now - _clockStart;
    }
    _timeScale = scale;
}

// False during a frame, while objects are being built and inside a hook, since a scene change in
// any of these would destroy or activate objects that a caller further up the stack is still
// walking.
bool Engine::CanChangeScenesNow() const {
    return !_inFrame && _building == 0 && gHookDepth == 0;
}

// --- lifecycle --------------------------------------------------------------------------------

void Engine::RegisterComponent(Component& component) {
    // The component remembers its slot so that DestroyNow can clear it without a search. Whoever
    // compacts _updating must renumber the slots.
    component._updateIndex = _updating.size();
    _updating.push_back(&component);
}

// Sets flags only and calls no hooks; Activate does that for the objects flagged here. The
// parent's flag must be right before its children are visited. Below an inactive object nothing is
// touched, so descendants keep the flags they had.
void Engine::MarkActive(GameObject& object) {
    const bool parentActive = object._parent == nullptr || object._parent->_activeInHierarchy;
    object._activeInHierarchy = object._activeSelf && parentActive;
    if (!object._activeInHierarchy) {
        return;
    }
    for (std::size_t i = 0; i < object._children.size(); ++i) {
        MarkActive(*object._children[i]);
    }
}

// Each flag is set before its hook runs, so a hook that leads back here does not run twice. A
// disabled component still gets Awake, but OnEnable waits until it is enabled.
void Engine::ActivateComponent(Component& component) {
    if (!component._awoken) {
        component._awoken = true;
        CallHook("Awake", component, [&] { component.Awake(); });
    }
    // Awake may have deactivated the object or disabled the component.
    if (component._enabled && !component._enableNotified && component._gameObject->_activeInHierarchy) {
        component._enableNotified = true;
        QueueStart(component);
        CallHook("OnEnable", component, [&] { component.OnEnable(); });
    }
}

// Sizes and the active flag are read again at each step because hooks may add components or
// children, or deactivate this object, which ends the walk. Components visited twice are harmless:
// their flags make ActivateComponent do nothing.
void Engine::Activate(GameObject& object) {
    if (!object._activeInHierarchy) {
        return;
    }
    for (std::size_t i = 0; i < object._components.size() && object._activeInHierarchy; ++i) {
        ActivateComponent(*object._components[i]);
    }
    for (std::size_t i = 0; i < object._children.size() && object._activeInHierarchy; ++i) {
        Activate(*object._children[i]);
    }
}

void Engine::Deactivate(GameObject& object) {
    // Flags first, over the whole subtree: OnDisable already sees the object inactive.
    std::vector<GameObject*> order;
    // An explicit stack gives parent-first order. Children are pushed last to first so that the
    // first is popped first: a root with children A and B yields root, A, everything under A, then
    // B.
    std::vector<GameObject*> stack{&object};
    while (!stack.empty()) {
        GameObject* current = stack.back();
        stack.pop_back();
        // An inactive object is skipped with all its descendants, which have had their OnDisable
        // already.
        if (!current->_activeInHierarchy) {
            continue;
        }
        current->_activeInHierarchy = false;
        order.push_back(current);
        for (std::size_t i = current->_children.size(); i-- > 0;) {
            stack.push_back(current->_children[i].get());
        }
    }
    for (GameObject* current : order) {
        for (std::size_t i = 0; i < current->_components.size(); ++i) {
            Component& component = *current->_components[i];
            if (component._enableNotified) {
                component._enableNotified = false;
                CallHook("OnDisable", component, [&] { component.OnDisable(); });
            }
            // Sequences end with the deactivation, even on a component that was disabled and so
            // got no OnDisable. Pending invokes are left alone and keep counting.
            if (component._coroutineCount > 0) {
                StopCoroutines(component);
            }
        }
    }
}

// While objects are being built the hooks are put off until FlushBuilt. A component that has not
// had Awake goes through Activate, which checks the object's state itself. The last branch does
// not check it, so the caller must only come here for an object that is active in the hierarchy.
void Engine::EnableComponent(Component& component) {
    if (_building > 0) {
        _builtRoots.emplace_back(component._gameObject);
        return;
    }
    if (!component._awoken) {
        Activate(*component._gameObject);
        return;
    }
    if (!component._enableNotified) {
        component._enableNotified = true;
        QueueStart(component);
        CallHook("OnEnable", component, [&] { component.OnEnable(); });
    }
}

// Clearing the flag first pairs each OnDisable with one OnEnable, even if the hook disables the
// component again. Sequences go on, unlike in Deactivate.
void Engine::DisableComponent(Component& component) {
    if (component._enableNotified) {
        component._enableNotified = false;
        CallHook("OnDisable", component, [&] { component.OnDisable(); });
    }
}

// The two flags keep a component from being queued twice or started twice. If it is inactive when
// its turn comes, it leaves the queue unstarted and the next enabling queues it again.
void Engine::QueueStart(Component& component) {
    if (!component._started && !component._startQueued) {
        component._startQueued = true;
        _startQueue.push_back(&component);
    }
}

void Engine::FlushBuilt() {
    // The list is moved out first because the hooks run below may build more objects and append to
    // _builtRoots while this loop is running. A Ref whose object has been destroyed since gives
    // null and is skipped.
    std::vector<Ref<GameObject>> built = std::move(_builtRoots);
    _builtRoots.clear();
    for (const Ref<GameObject>& ref : built) {
        if (GameObject* object = ref.Get()) {
            Activate(*object);
        }
    }
}

void Engine::RunStartsAndUpdates() {
    // Taking the whole queue means that a component enabled by a Start hook is queued for the next
    // frame. Null entries are left by DestroyNow.
    std::vector<Component*> starting = std::move(_startQueue);
    _startQueue.clear();
    for (Component* component : starting) {
        if (component == nullptr) {
            continue;
        }
        component->_startQueued = false;
        if (!component->_started && component->isActiveAndEnabled()) {
            component->_started = true;
            CallHook("Start", *component, [&] { component->Start(); });
        }
    }

    const float dt = _deltaTime;
    const std::size_t count = _updating.size(); // components added during Update wait for the next frame
    for (std::size_t i = 0; i < count; ++i) {
        Component* component = _updating[i];
        // Requiring _started keeps Update from running before Start: a component enabled during
        // this loop is already in the list but waits for the next frame's Start.
        if (component == nullptr || !component->_started || !component->_enabled ||
            !component->_gameObject->_activeInHierarchy) {
            continue;
        }
        try {
            component->Update(dt);
        } catch (...) {
            LogCurrentException(Where("Update", *component));
        }
        if (!component->_updates) {
            _updating[i] = nullptr; // the class has no Update of its own
            _updatingHoles = true;
        }
    }
    // Closes the gaps in one pass, keeping the update order and renumbering the slots: A, null, C
    // becomes A in slot 0 and C in slot 1.
    if (_updatingHoles) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < _updating.size(); ++i) {
            if (Component* component = _updating[i]) {
                component->_updateIndex = kept;
                _updating[kept++] = component;
            }
        }
        _updating.resize(kept);
        _updatingHoles = false;
    }
}

// --- destruction ------------------------------------------------------------------------------

void Engine::RequestDestroy(GameObject& object, float delay) {
    const double due = _time + std::max(0.0, static_cast<double>(delay));
    // A request made during frame 10 with no delay is met at the end of frame 10; one made after
    // frame 10 has finished waits for the end of frame 11.
    const std::int64_t dueFrame = _inFrame ? _frameCount : _frameCount + 1;
    // A repeated request can only bring the end forward: a delay of 5 s followed by one of 1 s
    // gives 1 s, while 1 s followed by 5 s stays at 1 s.
    if (object._destroyRequested) {
        for (PendingDestroy& pending : _pendingDestroy) {
            if (pending.object == &object && due < pending.dueTime) {
                pending.dueTime = due;
            }
        }
        return;
    }
    object._destroyRequested = true;
    _pendingDestroy.push_back(PendingDestroy{Ref<GameObject>(&object), due, dueFrame});
}

void Engine::ProcessDestructions() {
    // OnDestroy hooks may destroy more objects: keep going until nothing due is left.
    for (int round = 0; round < 64; ++round) {
        std::vector<Ref<GameObject>> due;
        // Due objects are collected before any is destroyed, because OnDestroy hooks can append to
        // _pendingDestroy, which must not change while it is being filtered.
        std::erase_if(_pendingDestroy, [&](const PendingDestroy& pending) {
            if (!pending.object) {
                return true;
            }
            if (_frameCount >= pending.dueFrame && _time + TimeSlack >= pending.dueTime) {
                due.push_back(pending.object);
                return true;
            }
            return false;
        });
        if (due.empty()) {
            return;
        }
        for (const Ref<GameObject>& ref : due) {
            // Null when an earlier entry of this round was an ancestor and took this object with
            // it.
            if (GameObject* object = ref.Get()) {
                DestroyNow(*object);
            }
        }
    }
    Log::Error("Destroy: OnDestroy hooks keep destroying objects; the rest waits for the next frame");
}

void Engine::DestroyNow(GameObject& object) {
    object._destroyRequested = true;
    if (object._activeInHierarchy) {
        Deactivate(object);
    }
    // Pre-order list of the subtree.
    auto subtree = [&object] {
        std::vector<GameObject*> order;
        std::vector<GameObject*> stack{&object};
        while (!stack.empty()) {
            GameObject* current = stack.back();
            stack.pop_back();
            current->_destroyRequested = true;
            order.push_back(current);
            for (std::size_t i = current->_children.size(); i-- > 0;) {
                stack.push_back(current->_children[i].get());
            }
        }
        return order;
    };
    for (GameObject* current : subtree()) {
        for (std::size_t i = 0; i < current->_components.size(); ++i) {
            Component& component = *current->_components[i];
            // OnDestroy is the counterpart of Awake, so objects that were never activated are
            // freed without it.
            if (component._awoken) {
                CallHook("OnDestroy", component, [&] { component.OnDestroy(); });
            }
        }
    }
    // Listed again: the hooks may have added children, whose components must leave the engine's lists too.
    const std::vector<GameObject*> order = subtree();
    // Children before parents: end what they own, tell the other engine parts, drop the references.
    for (std::size_t k = order.size(); k-- > 0;) {
        GameObject* current = order[k];
        for (auto& owned : current->_components) {
            Component& component = *owned;
            component._destroyRequested = true;
            if (component._coroutineCount > 0) {
                StopCoroutines(component);
            }
            if (component._invokeCount > 0) {
                CancelInvokes(component, 0);
            }
            // The slot is checked as well as the index, because a component dropped for having no
            // Update keeps its old index, and that slot may since have passed to another
            // component.
            if (component._updateIndex < _updating.size() &&
                _updating[component._updateIndex] == &component) {
                _updating[component._updateIndex] = nullptr;
                _updatingHoles = true;
            }
            // Replaced by null rather than erased, so the other entries keep their places;
            // RunStartsAndUpdates skips it.
            if (component._startQueued) {
                std::replace(_startQueue.begin(), _startQueue.end(), &component,
                             static_cast<Component*>(nullptr));
            }
        }
        // Listeners get an object that is still allocated but whose hooks, sequences and invokes
        // are over, so this is the last moment to drop pointers to it.
        objectDestroyed.Invoke(*current);
    }
    // Free the subtree.
    GameObject* parent = object._parent;
    auto& siblings = parent != nullptr ? parent->_children : object._scene->_roots;
    auto it =
        std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == &object; });
    if (it != siblings.end()) {
        // The object leaves its parent's or scene's list before it is freed, so code run by its
        // destructor does not find it there.
        std::unique_ptr<GameObject> owned = std::move(*it);
        siblings.erase(it);
        owned.reset();
    }
    // Inside a frame the holes stay for the next RunStartsAndUpdates to close, since compacting
    // could shift entries under a loop that is walking them.
    if (_updatingHoles && !_inFrame) {
        std::erase(_updating, nullptr);
        for (std::size_t i = 0; i < _updating.size(); ++i) {
            _updating[i]->_updateIndex = i;
        }
        _updatingHoles = false;
    }
}

// Moves the whole tree that contains the object, since only roots belong to a scene's list.
// Ownership passes from one list to the other, so nothing is destroyed and no hook runs. An object
// already kept is left as it is.
void Engine::Keep(GameObject& object) {
    GameObject* root = &object;
    while (root->_parent != nullptr) {
        root = root->_parent;
    }
    if (!_keptScene) {
        _keptScene = std::make_unique<Scene>("DontDestroyOnLoad");
    }
    if (root->_scene == _keptScene.get()) {
        return;
    }
    auto& from = root->_scene->_roots;
    auto it = std::find_if(from.begin(), from.end(), [&](const auto& c) { return c.get() == root; });
    std::unique_ptr<GameObject> owned = std::move(*it);
    from.erase(it);
    root->_scene = _keptScene.get();
    _keptScene->_roots.push_back(std::move(owned));
    if (_building > 0) {
        _builtRoots.emplace_back(root); // no longer among the roots of the scene being built
    }
}

// Visits the kept scene first, then the loaded scenes, parents before children. Children are read
// after the visit, so those added by it are included. The stack holds plain pointers, so `visit`
// must not free objects.
void Engine::ForEachActiveObject(const std::function<void(GameObject&)>& visit) const {
    std::vector<GameObject*> stack;
    auto walkScene = [&](const Scene& scene) {
        for (std::size_t r = 0; r < scene._roots.size(); ++r) {
            stack.push_back(scene._roots[r].get());
            while (!stack.empty()) {
                GameObject* current = stack.back();
                stack.pop_back();
                if (!current->_activeInHierarchy) {
                    continue;
                }
                visit(*current);
                for (std::size_t i = current->_children.size(); i-- > 0;) {
                    stack.push_back(current->_children[i].get());
                }
            }
        }
    };
    if (_keptScene) {
        walkScene(*_keptScene);
    }
    for (const auto& scene : _scenes) {
        if (scene->_loaded) {
            walkScene(*scene);
        }
    }
}

// --- timed sequences and invokes --------------------------------------------------------------

CoroutineHandle Engine::Start(Component& owner, Coroutine sequence) {
    if (!sequence.valid()) {
        return {};
    }
    GameObject* object = owner._gameObject;
    // Deactivation stops sequences, so one started on an inactive object would have nothing left
    // to end it until destruction.
    if (object == nullptr || !object->_activeInHierarchy || owner._destroyRequested) {
        Log::Error("Coroutine couldn't be started because the game object \"{0}\" is inactive or destroyed",
                   object != nullptr ? object->name() : std::string("?"));
        return {};
    }
    auto record = std::make_shared<detail::CoroutineRecord>();
    record->engine = this;
    record->owner = &owner;
    // Release takes the frame from the parameter, whose destructor would otherwise destroy it on
    // return. The promise gets its record before the first resume, and the leaf starts out as the
    // root because nothing is awaited yet.
    record->root = sequence.Release();
    record->root.promise().record = record.get();
    record->leaf = record->root;
    record->waitFrame = _frameCount;
    ++owner._coroutineCount;
    // Listed and counted before the first step runs, so a step that deactivates its own object is
    // found by StopCoroutines.
    _sequences.push_back(record);
    ResumeRecord(*record);
    return CoroutineHandle(record);
}

// While `running` is set, StopRecord marks the record but leaves the frame alone, since a
// coroutine must not be destroyed while it executes. The check after the resume then frees it.
void Engine::ResumeRecord(detail::CoroutineRecord& record) {
    record.wait = detail::WaitKind::None;
    record.running = true;
    record.leaf.resume(); // exceptions end in the promise's unhandled_exception
    record.running = false;
    if (record.finished) {
        StopRecord(record);
    }
}

void Engine::StopRecord(detail::CoroutineRecord& record) {
    record.finished = true;
    // Released last, once the record says it is stopped: the predicate's captures may own objects
    // whose release stops sequences (this one included) or deactivates objects.
    std::function<bool()> predicate = std::exchange(record.until, nullptr);
    // Clearing the owner keeps the count right when a record is stopped twice, once from inside
    // its own step and again from ResumeRecord.
    if (record.owner != nullptr) {
        --record.owner->_coroutineCount;
        record.owner = nullptr;
    }
    if (!record.running && record.root) {
        // Destroying the root destroys the awaited sequences with it (they live in its frame).
        std::exchange(record.root, {}).destroy();
    }
}

void Engine::StopCoroutines(Component& owner) {
    // Entries are only marked here, not erased, because RunSequences may be walking the list; it
    // removes them at its end.
    for (std::size_t i = 0; i < _sequences.size() && owner._coroutineCount > 0; ++i) {
        detail::CoroutineRecord& record = *_sequences[i];
        if (record.owner == &owner && !record.finished) {
            StopRecord(record);
        }
    }
}

void Engine::RunSequences() {
    // Sequences started by a step below are appended past this count and have already run to their
    // first wait. The list may reallocate then, but the record pointers stay valid because the
    // records are held by shared_ptr.
    const std::size_t count = _sequences.size();
    bool anyFinished = false;
    for (std::size_t i = 0; i < count; ++i) {
        detail::CoroutineRecord* record = _sequences[i].get();
        if (record->finished) {
            anyFinished = true;
            continue;
        }
        if (record->waitFrame >= _frameCount) {
            continue; // a wait never ends in the frame it began
        }
        bool due = false;
        switch (record->wait) {
        case detail::WaitKind::None:
            break;
        case detail::WaitKind::NextFrame:
            due = true;
            break;
        case detail::WaitKind::Seconds:
            due = _time + TimeSlack >= record->resumeTime;
            break;
        case detail::WaitKind::Until: {
            // The predicate is called from here, not from the record: it may stop its own sequence
            // (deactivate its object, say), which clears the record's predicate while it runs.
            std::function<bool()> predicate = std::exchange(record->until, nullptr);
            try {
                due = !predicate || predicate();
            } catch (...) {
                LogCurrentException("WaitUntil predicate of a timed sequence");
                StopRecord(*record);
                anyFinished = true;
                continue;
            }
            // Put back only if the sequence was not stopped by its own predicate; restoring it on
            // a finished record would keep its captures alive.
            if (!record->finished && !record->until) {
                record->until = std::move(predicate); // asked again next frame unless it resumes now
            }
            break;
        }
        }
        if (due && !record->finished) {
            ResumeRecord(*record);
        }
        anyFinished = anyFinished || record->finished;
    }
    if (anyFinished) {
        std::erase_if(_sequences, [](const auto& record) { return record->finished && !record->running; });
    }
}

InvokeHandle Engine::AddInvoke(Component& owner, std::function<void()> fn, float seconds) {
    if (!fn) {
        return 0;
    }
    // Handle 0 is reserved: it is the answer for an empty function, and in CancelInvokes it stands
    // for all invokes of the owner.
    const InvokeHandle handle = ++_lastInvoke;
    _invokes.push_back(InvokeRecord{&owner, handle, _time + std::max(0.0, static_cast<double>(seconds)),
                                    _frameCount, std::move(fn)});
    ++owner._invokeCount;
    return handle;
}

void Engine::CancelInvokes(Component& owner, InvokeHandle handle) {
    // Cancelled entries lose their owner and function but keep their place, since the cancel may
    // come from a call made by RunInvokes, which walks the list by index.
    for (InvokeRecord& invoke : _invokes) {
        if (invoke.owner == &owner && (handle == 0 || invoke.handle == handle)) {
            invoke.owner = nullptr;
            invoke.fn = nullptr;
            --owner._invokeCount;
        }
    }
}

void Engine::RunInvokes() {
    const std::size_t count = _invokes.size();
    bool anyDone = false;
    // Calls due in the same frame run in the order they were added, not by due time: one added
    // first for 0.5 s runs before one added later for 0.49 s if both fall due together.
    for (std::size_t i = 0; i < count; ++i) {
        InvokeRecord& invoke = _invokes[i];
        if (invoke.owner == nullptr) {
            anyDone = true;
            continue;
        }
        if (invoke.startFrame >= _frameCount || _time + TimeSlack < invoke.dueTime) {
            continue;
        }
        Component* owner = invoke.owner;
        // The entry is closed before the call, so the function no longer counts as pending while
        // it runs and cannot cancel itself. Moving it to a local keeps it alive even if the list
        // reallocates.
        std::function<void()> fn = std::move(invoke.fn);
        invoke.owner = nullptr;
        --owner->_invokeCount;
        anyDone = true;
        CallHook("Invoke", *owner, fn); // `invoke` may be invalid after this: the call can add invokes
    }
    if (anyDone) {
        std::erase_if(_invokes, [](const InvokeRecord& invoke) { return invoke.owner == nullptr; });
    }
}

// --- focus ------------------------------------------------------------------------------------

Renderable* Engine::focused() const {
    return _focused.Get();
}

void Engine::SetFocus(Renderable* renderable) {
    Renderable* old = _focused.Get();
    // _focusedSet tells "nothing focused" from "the focused object was destroyed": in both cases
    // `old` is null, but in the second SetFocus(nullptr) must go on, so that text input is
    // switched off.
    if (old == renderable && _focusedSet == (renderable != nullptr)) {
        return;
    }
    // Stored before the callbacks, so both see the new focus; the old holder hears of its loss
    // first.
    _focused = Ref<Renderable>(renderable);
    _focusedSet = renderable != nullptr;
    if (old != nullptr) {
        Guard("OnFocusChanged", [&] { old->OnFocusChanged(false); });
    }
    if (renderable != nullptr) {
        Guard("OnFocusChanged", [&] { renderable->OnFocusChanged(true); });
    }
    if (_config.backend != nullptr) {
        // Reads the focus again instead of using the argument, because a callback may have moved
        // or cleared it.
        _config.backend->SetTextInputActive(_focused.Get() != nullptr);
    }
}

} // namespace engine
