// Scene: one loaded scene, the owner of its root objects.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;

// Created and destroyed by the SceneManager. The kept scene (objects marked DontDestroyOnLoad) is a
// Scene named "DontDestroyOnLoad" that is never unloaded.
class Scene {
public:
    explicit Scene(std::string name) : _name(std::move(name)) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return _name; }
    std::size_t rootCount() const { return _roots.size(); }
    GameObject* GetRoot(std::size_t index) const { return _roots[index].get(); }
    std::vector<GameObject*> GetRootGameObjects() const;
    // False once it is being unloaded.
    bool isLoaded() const { return _loaded; }

private:
    friend class GameObject;
    friend class SceneManager;
    friend class Engine;

    std::string _name;
    std::vector<std::unique_ptr<GameObject>> _roots;
    bool _loaded = true;
};

} // namespace engine
