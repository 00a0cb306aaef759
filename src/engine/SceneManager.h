// SceneManager: the registry of scene builders, scene loading (single, additive, asynchronous) and unloading.
#pragma once

#include "engine/Event.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Engine;
class GameObject;
class Scene;

enum class LoadSceneMode { Single, Additive };

// A pending scene load or unload. Poll `isDone`, or listen to `completed` (raised once, when done).
class AsyncOperation {
public:
    bool isDone() const { return _done; }
    // Empty on success; the reason otherwise (an unknown scene, a scene not loaded).
    const std::string& error() const { return _error; }
    Event<AsyncOperation&> completed;

private:
    friend class SceneManager;
    friend class Engine;
    bool _done = false;
    std::string _error;
};

// Static facade over the current engine's scenes.
//
// A scene is built by its registered builder, which creates root objects (GameObject::Create with no
// parent, or Instantiate with no parent). Like Instantiate, no hook runs while it builds; the
// activation cascade follows for every object built active.
//
// Timing:
//   - LoadScene called inside a frame takes effect in that frame's end-of-frame step (after the
//     destructions); called outside a frame (start-up, tests) it takes effect at once, unless it is
//     called from a hook or a builder running there: then in the next frame's end-of-frame step.
//   - LoadSceneAsync / UnloadSceneAsync take effect in the end-of-frame step of the next frame, then
//     the operation is done and `completed` is raised.
//   - Single: every loaded scene except the kept one is unloaded (its objects get OnDisable and
//     OnDestroy, then are freed), then the new scene is built and becomes the active scene.
//   - Additive: the new scene is built next to the others; the active scene does not change.
//   - Unloading the active scene makes the first remaining loaded scene active.
class SceneManager {
public:
    using Builder = std::function<void()>;

    // Registers (or replaces) the builder of `name`.
    static void Register(const std::string& name, Builder builder);
    static bool IsRegistered(const std::string& name);

    // An unknown name logs an error and changes nothing.
    static void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name,
                                                          LoadSceneMode mode = LoadSceneMode::Single);
    // Unloads the first loaded scene of that name (never the kept scene).
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(const std::string& name);

    // Loaded scenes in load order (without the kept scene).
    static std::vector<Scene*> LoadedScenes();
    // The first loaded scene named `name`, or nullptr.
    static Scene* GetSceneByName(const std::string& name);
    // Where new roots go. Created (named "Untitled") when no scene is loaded.
    static Scene* GetActiveScene();
    static void SetActiveScene(Scene* scene);
    // The scene of DontDestroyOnLoad objects.
    static Scene* KeptScene();
    // The scene that holds `object`'s root (same as object->scene()).
    static Scene* SceneOf(const GameObject* object);
};

} // namespace engine
