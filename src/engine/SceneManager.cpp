// SceneManager: registering, loading and unloading scenes.
#include "engine/SceneManager.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Guard.h"
#include "engine/Log.h"
#include "engine/Scene.h"

#include <algorithm>

namespace engine {

// Keeps scene builders by name and turns load and unload calls into scenes. LoadScene builds at
// once when the engine allows it; otherwise it queues a request with a due frame, as the async
// calls do, and ProcessSceneRequests later passes the due ones to BuildScene or UnloadScene. The
// state lives in the Engine: _scenes owns the scenes in load order, and _activeScene points into
// it, so it has to be moved on when its scene is erased.
void SceneManager::Register(const std::string& name, Builder builder) {
    Engine::Require()._sceneBuilders[name] = std::move(builder);
}

bool SceneManager::IsRegistered(const std::string& name) {
    return Engine::Require()._sceneBuilders.contains(name);
}

void SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
    Engine& engine = Engine::Require();
    if (!engine._sceneBuilders.contains(name)) {
        Log::Error("Scene \"{0}\" is not registered", name);
        return;
    }
    if (engine.CanChangeScenesNow()) {
        engine.BuildScene(name, mode);
        return;
    }
    // Inside a frame: at its end. Inside a hook or a builder outside a frame: at the end of the next one.
    const std::int64_t due = engine._inFrame ? engine._frameCount : engine._frameCount + 1;
    engine._sceneRequests.push_back(Engine::SceneRequest{name, true, mode, due, nullptr});
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
    Engine& engine = Engine::Require();
    auto operation = std::make_shared<AsyncOperation>();
    if (!engine._sceneBuilders.contains(name)) {
        Log::Error("Scene \"{0}\" is not registered", name);
        // The operation is finished before the caller can subscribe, so `completed` is not invoked
        // for it; the caller has to look at the returned operation.
        operation->_error = fmt::format("scene \"{}\" is not registered", name);
        operation->_done = true;
        return operation;
    }
    // Waits for a later frame even when a build would be possible now: requested at frame count
    // 10, it is due at 11.
    engine._sceneRequests.push_back(
        Engine::SceneRequest{name, true, mode, engine._frameCount + 1, operation});
    return operation;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(const std::string& name) {
    Engine& engine = Engine::Require();
    auto operation = std::make_shared<AsyncOperation>();
    if (GetSceneByName(name) == nullptr) {
        Log::Error("UnloadSceneAsync: scene \"{0}\" is not loaded", name);
        operation->_error = fmt::format("scene \"{}\" is not loaded", name);
        operation->_done = true;
        return operation;
    }
    // The mode means nothing for an unload and only fills the field.
    engine._sceneRequests.push_back(
        Engine::SceneRequest{name, false, LoadSceneMode::Additive, engine._frameCount + 1, operation});
    return operation;
}

// Returns a new list in load order, which the render walk uses as draw order, so scenes loaded
// later lie on top. A scene drops out as soon as UnloadScene starts on it, although _scenes still
// holds it then.
std::vector<Scene*> SceneManager::LoadedScenes() {
    std::vector<Scene*> out;
    for (const auto& scene : Engine::Require()._scenes) {
        if (scene->_loaded) {
            out.push_back(scene.get());
        }
    }
    return out;
}

// When a name is loaded twice, the scene loaded first is found.
Scene* SceneManager::GetSceneByName(const std::string& name) {
    for (const auto& scene : Engine::Require()._scenes) {
        if (scene->_loaded && scene->name() == name) {
            return scene.get();
        }
    }
    return nullptr;
}

Scene* SceneManager::GetActiveScene() {
    Engine& engine = Engine::Require();
    // Creates an empty scene on demand, so a root object made before any scene is loaded still has
    // an owner.
    if (engine._activeScene == nullptr) {
        engine._scenes.push_back(std::make_unique<Scene>("Untitled"));
        engine._activeScene = engine._scenes.back().get();
    }
    return engine._activeScene;
}

void SceneManager::SetActiveScene(Scene* scene) {
    // Other values are ignored without a log entry. New roots go to the active scene, so with the
    // kept scene as active they would outlive a Single load.
    if (scene != nullptr && scene->isLoaded() && scene != KeptScene()) {
        Engine::Require()._activeScene = scene;
    }
}

Scene* SceneManager::KeptScene() {
    Engine& engine = Engine::Require();
    // Held outside _scenes, which keeps it out of LoadedScenes and out of the unloading that a
    // Single load does.
    if (!engine._keptScene) {
        engine._keptScene = std::make_unique<Scene>("DontDestroyOnLoad");
    }
    return engine._keptScene.get();
}

Scene* SceneManager::SceneOf(const GameObject* object) {
    return object != nullptr ? object->scene() : nullptr;
}

// --- the engine's side ------------------------------------------------------------------------

Scene& Engine::ActiveSceneForNewRoots() {
    // While a builder runs, its new roots belong to the scene it builds, even when that is an
    // additive one and another scene is active.
    if (_sceneBeingBuilt != nullptr) {
        return *_sceneBeingBuilt;
    }
    return *SceneManager::GetActiveScene();
}

void Engine::UnloadScene(Scene& scene) {
    // Cleared first, so code that runs while the objects are destroyed can no longer find this
    // scene by name or make it active.
    scene._loaded = false;
    while (!scene._roots.empty()) {
        // The loop ends only because DestroyNow takes the root out of _roots; the last root goes
        // first.
        DestroyNow(*scene._roots.back());
    }
    auto it = std::find_if(_scenes.begin(), _scenes.end(), [&](const auto& s) { return s.get() == &scene; });
    const bool wasActive = _activeScene == &scene;
    if (it != _scenes.end()) {
        // Frees the scene, so `scene` must not be used below; wasActive was worked out beforehand
        // for that reason.
        _scenes.erase(it);
    }
    if (wasActive) {
        // The earliest scene still loaded takes over. With none left this stays null, and
        // GetActiveScene creates one when asked.
        _activeScene = nullptr;
        for (const auto& remaining : _scenes) {
            if (remaining->_loaded) {
                _activeScene = remaining.get();
                break;
            }
        }
    }
}

Scene* Engine::BuildScene(const std::string& name, LoadSceneMode mode) {
    if (_shuttingDown) {
        return nullptr; // a hook asked for a scene while the engine is being torn down
    }
    auto found = _sceneBuilders.find(name);
    if (found == _sceneBuilders.end()) {
        Log::Error("Scene \"{0}\" is not registered", name);
        return nullptr;
    }
    const std::function<void()> builder = found->second; // the builder may re-register scenes
    // The old scenes go before the new one is added, so the loop that empties _scenes can't take
    // the new scene with it.
    if (mode == LoadSceneMode::Single) {
        while (!_scenes.empty()) {
            UnloadScene(*_scenes.back());
        }
    }
    _scenes.push_back(std::make_unique<Scene>(name));
    Scene* scene = _scenes.back().get();
    // An additive load leaves the active scene alone unless there is none.
    if (mode == LoadSceneMode::Single || _activeScene == nullptr) {
        _activeScene = scene;
    }
    // Remembered so that, after a build nested in another, new roots go to the outer scene again.
    Scene* outerScene = _sceneBeingBuilt;
    _sceneBeingBuilt = scene;
    ++_building;
    Guard(fmt::format("builder of scene \"{}\"", name), [&] { builder(); });
    --_building;
    _sceneBeingBuilt = outerScene;
    for (const auto& root : scene->_roots) {
        _builtRoots.emplace_back(root.get());
    }
    // Only the outermost build flushes: in a nested one _building is still 1 here, and its roots
    // wait in _builtRoots.
    if (_building == 0) {
        FlushBuilt();
    }
    return scene;
}

void Engine::ProcessSceneRequests() {
    // Requests made by hooks of a scene being built or unloaded here wait for a later frame.
    std::vector<SceneRequest> due;
    std::erase_if(_sceneRequests, [&](SceneRequest& request) {
        if (request.dueFrame <= _frameCount) {
            due.push_back(std::move(request));
            return true;
        }
        return false;
    });
    for (SceneRequest& request : due) {
        if (request.load) {
            Scene* scene = BuildScene(request.name, request.mode);
            if (scene == nullptr && request.operation) {
                request.operation->_error = fmt::format("scene \"{}\" is not registered", request.name);
            }
        } else if (Scene* scene = SceneManager::GetSceneByName(request.name)) {
            UnloadScene(*scene);
        } else if (request.operation) {
            // The scene was loaded when the request was made but is gone now, as when two unloads
            // of a single scene are queued: the first removes it and the second ends here.
            Log::Error("UnloadSceneAsync: scene \"{0}\" is not loaded", request.name);
            request.operation->_error = fmt::format("scene \"{}\" is not loaded", request.name);
        }
        if (request.operation) {
            // Set before `completed` is invoked, so handlers see a finished operation. They run
            // after a failure too and have to check the error themselves.
            request.operation->_done = true;
            request.operation->completed.Invoke(*request.operation);
        }
    }
}

} // namespace engine
