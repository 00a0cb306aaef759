// Engine: one run of the game: the scenes and objects, the frame loop, the timed sequences and the services.
//
// Where to read next (namespace engine, one class per header):
//   objects     GameObject.h (tree, components, lookups, Destroy, FindObjectsOfType), Component.h (the
//               lifecycle, in order), RectTransform.h (layout), Ref.h (weak handles), Template.h
//               (Instantiate), Scene.h and SceneManager.h (loading, kept objects)
//   time        Coroutine.h (timed sequences, waits, Invoke's timing), Time.h
//   calls       Event.h (listeners), Guard.h (how game exceptions are caught and logged), Log.h,
//               LogCapture.h (reading the log in tests)
//   services    Input.h, Random.h, Resources.h and Sprite.h, Screen.h, StoredSettings.h and SettingsFile.h
//   drawing     Renderable.h (the render pass, hit testing, focus), Canvas.h; the widgets and the rest
//               build on these: Label, Image, Button, Slider, Toggle, InputField, CanvasGroup,
//               Animator, Tween, Sequence, AudioSource, ParticleSystem, WebView (each in its own header)
#pragma once

#include "engine/Coroutine.h"
#include "engine/Event.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "platform/Backend.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

class Component;
class GameObject;
class Renderable;
class Scene;
class SettingsFile;
class AsyncOperation;
enum class LoadSceneMode;
struct RenderContext;

namespace detail {
struct CoroutineRecord;
}

// Seconds spent in each step of RunFrame, summed over every frame run so far (benchmarks, load runs).
struct FrameStageTimes {
    double input = 0.0;      // step 2
    double update = 0.0;     // step 3 (animators and other per-frame components included)
    double sequences = 0.0;  // step 4, invokes included
    double tweens = 0.0;     // step 5
    double endOfFrame = 0.0; // step 6
    double render = 0.0;     // step 7: the walk, layout and draw calls (and the raster, when it is on)
    std::int64_t frames = 0;
};

struct EngineConfig {
    // Input, rendering, textures, sounds, the screen-sleep setting. Not owned; may be null (tests): then
    // there is no input but injected events and no render pass.
    platform::Backend* backend = nullptr;
    // > 0: every frame advances the time by exactly this many seconds (reproducible tests). 0: the time
    // is read from backend->Now(), or from the steady clock without a backend.
    double fixedStep = 0.0;
    // Where settings.json lives; empty: $XDG_CONFIG_HOME/korvadel, else ~/.config/korvadel.
    std::string settingsDir;
    // Stored-settings keys that identify one running client: a second client on the same folder starts
    // without them (see SettingsFile).
    std::vector<std::string> settingsInstanceKeys;
    std::string assetsRoot;            // root of Resources paths; empty: the source tree's assets/ folder
    std::optional<std::uint32_t> seed; // Random's seed; none: seeded from the system
    platform::Color clearColor{0, 0, 0, 255};
};

// One instance per run; tests make their own. The constructor makes it the current engine (what the
// free functions and the static services use); the destructor destroys every object (with OnDisable
// and OnDestroy) and clears the current engine. The current engine is per thread: a process may run
// several engines, each used by one thread at a time (RunFrame makes its engine the current one).
//
// RunFrame() does one frame, in this order:
//   1. time: frameCount + 1, deltaTime, time
//   2. input: backend events and injected ones update Input's state and go to the widgets (Renderable.h)
//   3. Start of the components due, then Update of every active and enabled component (Component.h)
//   4. timed sequences due this frame (Coroutine.h), then invokes due this frame
//   5. tweens (the tweenStep event)
//   6. end of frame: destructions due (Destroy), then scene loads and unloads due (SceneManager.h), then
//      the destructions their hooks asked for
//   7. render, when there is a backend (Renderable.h)
class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The current engine, or nullptr.
    static Engine* Current();
    // The current engine; throws std::logic_error("no engine") when there is none.
    static Engine& Require();

    void RunFrame();
    void RunFrames(int count);
    // Makes this engine the current one of the calling thread (RunFrame does it too).
    void MakeCurrent();
    // Walks and draws the scenes again as they stand, outside a frame, with no game logic: for a
    // headless run that rasters only the frame that is read (a screenshot). Nothing inside a frame.
    void Redraw();
    // True between the start and the end of RunFrame. RunFrame called inside a frame (from a hook) logs
    // an error and does nothing.
    bool inFrame() const { return _inFrame; }
    // Set by a Quit input event or RequestQuit; the app's loop stops on it.
    bool quitRequested() const { return _quitRequested; }
    void RequestQuit() { _quitRequested = true; }

    platform::Backend* backend() const { return _config.backend; }
    const EngineConfig& config() const { return _config; }

    double time() const { return _time; }                   // seconds since the engine started, at this frame
    float deltaTime() const { return _deltaTime; }          // seconds since the previous frame
    std::int64_t frameCount() const { return _frameCount; } // frames begun so far (the first is 1)
    // How fast the frame clock runs: 1 (the default) as configured; 2 twice as fast; 0 stands it still
    // (time and deltaTime stop, so timed sequences, invokes, tweens and delayed destroys wait, while
    // input, updates and rendering go on). Takes effect from the next frame; a replay's speed control.
    void SetTimeScale(double scale);
    double timeScale() const { return _timeScale; }
    const FrameStageTimes& stageTimes() const { return _stageTimes; }

    // --- for the rest of the engine (tweens, audio, particles) --------------------------------
    // Raised once a frame in the tweens step, with deltaTime.
    Event<float> tweenStep;
    // Raised for every object being destroyed (children before parents), after its components'
    // OnDestroy and before anything is freed: the tween layer kills the tweens of that object here.
    Event<GameObject&> objectDestroyed;
    // One instance of T per engine, created on first use with T() and destroyed with the engine (in
    // reverse order of creation, after every object). For per-run state of other engine parts.
    template <class T>
    T& GetService();

    // Pre-order walk over the active objects of all loaded scenes, in the order of FindObjectsOfType.
    void ForEachActiveObject(const std::function<void(GameObject&)>& visit) const;

    // The renderable that has keyboard focus, or nullptr. Focus moves on pointer presses (Renderable.h)
    // or through SetFocus; it is dropped in the next input step once its holder is destroyed,
    // inactive or disabled. The backend's text input is on exactly while something has focus.
    Renderable* focused() const;
    void SetFocus(Renderable* renderable);

private:
    friend class Component;
    friend class GameObject;
    friend class SceneManager;
    friend class Input;
    friend class Random;
    friend class Resources;
    friend class StoredSettings;
    friend class Screen;
    friend struct WaitForSeconds;
    friend struct NextFrame;
    friend struct WaitUntil;
    friend class Coroutine;
    friend GameObject* Instantiate(const struct Template&, GameObject*);
    friend void Destroy(GameObject*, float);
    friend void DontDestroyOnLoad(GameObject*);

    // --- objects and lifecycle (Engine.cpp) ---
    void MarkActive(GameObject& object);          // sets activeInHierarchy over a subtree that became active
    void Activate(GameObject& object);            // Awake/OnEnable cascade over the active part of a subtree
    void ActivateComponent(Component& component); // Awake/OnEnable of one component of an active object
    void Deactivate(GameObject& object);          // cascade for a subtree that stopped being active
    void EnableComponent(Component& component);
    void DisableComponent(Component& component);
    void QueueStart(Component& component);
    void RegisterComponent(Component& component);
    void DestroyNow(GameObject& object);
    void RequestDestroy(GameObject& object, float delay);
    void Keep(GameObject& object);
    void FlushBuilt();
    void ProcessDestructions();
    void RunStartsAndUpdates();

    // --- timed sequences and invokes (Engine.cpp) ---
    struct InvokeRecord {
        Component* owner = nullptr;
        InvokeHandle handle = 0;
        double dueTime = 0.0;
        std::int64_t startFrame = 0;
        std::function<void()> fn;
    };
    CoroutineHandle Start(Component& owner, Coroutine sequence);
    void StopCoroutines(Component& owner);
    void StopRecord(detail::CoroutineRecord& record);
    void ResumeRecord(detail::CoroutineRecord& record);
    void RunSequences();
    void RunInvokes();
    InvokeHandle AddInvoke(Component& owner, std::function<void()> fn, float seconds);
    void CancelInvokes(Component& owner, InvokeHandle handle); // 0: all of owner's

    // --- scenes (SceneManager.cpp) ---
    struct SceneRequest {
        std::string name;
        bool load = true; // false: unload
        LoadSceneMode mode{};
        std::int64_t dueFrame = 0;
        std::shared_ptr<AsyncOperation> operation; // null for LoadScene
    };
    // Outside a frame, a builder and a hook: a scene change can happen at once without freeing an
    // object whose code is running.
    bool CanChangeScenesNow() const;
    Scene* BuildScene(const std::string& name, LoadSceneMode mode);
    void UnloadScene(Scene& scene);
    void ProcessSceneRequests();
    Scene& ActiveSceneForNewRoots();

    // --- input and render (Input.cpp, Renderable.cpp) ---
    struct PointerState {
        std::int64_t pointer = 0;
        bool touch = false;
        platform::Vec2 position;
        platform::Vec2 pressPosition;
        Ref<Renderable> pressed;
    };
    void ProcessInput();
    void HandlePointer(const platform::InputEvent& event);
    // The top-most raycast target under `point` and its context, or nullptr.
    Renderable* HitTest(platform::Vec2 point, RenderContext& contextOut) const;
    // The top-most active renderable that WantsUnfocusedKeys(), or nullptr.
    Renderable* UnfocusedKeyTarget() const;
    // Moves the mouse's hover to the top-most raycast target under its last position.
    void UpdateHover();
    void Render();
    PointerState* FindPointer(std::int64_t pointer);

    EngineConfig _config;
    Engine* _previous = nullptr;
    bool _inFrame = false;
    bool _quitRequested = false;
    bool _shuttingDown = false;
    double _time = 0.0;
    float _deltaTime = 0.0f;
    std::int64_t _frameCount = 0;
    double _clockStart = 0.0;
    FrameStageTimes _stageTimes;
    double _timeScale = 1.0;
    double _scaleBaseTime = 0.0;      // _time when the scale last changed
    std::int64_t _scaleBaseFrame = 0; // _frameCount then
    double _scaleBaseClock = 0.0;     // seconds of the clock since _clockStart then

    // lifecycle
    std::vector<Component*> _updating; // in creation order; null slots are compacted after the step
    bool _updatingHoles = false;
    std::vector<Component*> _startQueue; // components waiting for Start
    int _building = 0;                   // > 0 while a template or scene builder runs
    std::vector<Ref<GameObject>> _builtRoots;
    struct PendingDestroy {
        Ref<GameObject> object;
        double dueTime = 0.0;
        std::int64_t dueFrame = 0; // not before this frame's end-of-frame step
    };
    std::vector<PendingDestroy> _pendingDestroy;

    // sequences and invokes
    std::vector<std::shared_ptr<detail::CoroutineRecord>> _sequences; // in start order
    std::vector<InvokeRecord> _invokes;                               // in call order
    InvokeHandle _lastInvoke = 0;

    // scenes
    std::map<std::string, std::function<void()>> _sceneBuilders;
    std::vector<std::unique_ptr<Scene>> _scenes; // loaded, in load order
    std::unique_ptr<Scene> _keptScene;
    Scene* _activeScene = nullptr;
    Scene* _sceneBeingBuilt = nullptr;
    std::vector<SceneRequest> _sceneRequests;

    // input
    std::vector<platform::InputEvent> _events;   // this frame's
    std::vector<platform::InputEvent> _injected; // waiting for the next frame
    std::vector<PointerState> _pointersDown;
    platform::Vec2 _pointerPosition;
    bool _primaryDown = false, _primaryPressedThisFrame = false, _primaryReleasedThisFrame = false;
    int _touchesThisFrame = 0; // fingers down at the start of the input step plus those put down in it
    std::vector<int> _keysDownThisFrame; // platform::Key values, focus or not
    Ref<Renderable> _focused;
    Ref<Renderable> _hovered;
    bool _mouseSeen = false; // a mouse event arrived: its position is known and hovers
    platform::Vec2 _mousePosition;
    bool _focusedSet = false; // focus was given and not taken back (the holder may have died since)

    // services
    std::mt19937 _random;
    std::unique_ptr<SettingsFile> _settings;
    std::map<std::string, Sprite, std::less<>> _sprites;
    bool _neverSleep = false;
    std::unordered_map<std::type_index, std::size_t> _serviceIndex;
    std::vector<std::shared_ptr<void>> _services;
};

template <class T>
T& Engine::GetService() {
    auto found = _serviceIndex.find(std::type_index(typeid(T)));
    if (found != _serviceIndex.end()) {
        return *static_cast<T*>(_services[found->second].get());
    }
    auto service = std::make_shared<T>();
    T& ref = *service;
    _serviceIndex.emplace(std::type_index(typeid(T)), _services.size());
    _services.push_back(std::move(service));
    return ref;
}

} // namespace engine
