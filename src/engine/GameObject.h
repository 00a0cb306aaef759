// GameObject: a node of the scene tree with a name, an active flag, a rectangle and components; and the
// free functions that create, destroy and find objects.
#pragma once

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/RectTransform.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class Scene;
class Engine;

// Objects are owned by the engine: a root by its scene, a child by its parent. Create them with
// GameObject::Create, AddChild or Instantiate; free them with Destroy. Pointers stay valid until the
// object is destroyed; keep a Ref<GameObject> to hold one across frames.
class GameObject final : public Object {
public:
    // A new active object under `parent`, or a root of the scene being built (inside a scene builder)
    // else of the active scene when `parent` is null. Needs a current Engine.
    static GameObject* Create(std::string name, GameObject* parent = nullptr);
    // Same as Create(name, this).
    GameObject* AddChild(std::string name);
    ~GameObject() override;

    const std::string& name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    // --- activation --------------------------------------------------------------------------
    bool activeSelf() const { return _activeSelf; }
    // Active itself and every parent active.
    bool activeInHierarchy() const { return _activeInHierarchy; }
    // Runs the activation or deactivation cascade of Component.h when activeInHierarchy changes.
    void SetActive(bool active);

    // --- tree --------------------------------------------------------------------------------
    GameObject* parent() const { return _parent; }
    // Moves this object (with its subtree) under `parent`, last among its children; null makes it a
    // root of its current scene. The layout fields are kept as they are (the rectangle moves with the
    // new parent). Refused with an error when `parent` is this object or one of its descendants.
    void SetParent(GameObject* parent);
    std::size_t childCount() const { return _children.size(); }
    GameObject* GetChild(std::size_t index) const; // nullptr when out of range
    std::size_t GetSiblingIndex() const;
    void SetSiblingIndex(std::size_t index); // clamped; later siblings are drawn on top
    void SetAsLastSibling();
    // The first descendant reached by a path of child names, "Panel/OkButton"; nullptr if none.
    GameObject* Find(std::string_view path) const;
    // The scene that holds this object's root.
    Scene* scene() const;

    // --- components --------------------------------------------------------------------------
    // Constructs a T, attaches it, and (when the object is active in the hierarchy and not inside a
    // template or scene build) runs its Awake and OnEnable before returning.
    template <class T, class... Args>
    T* AddComponent(Args&&... args);
    // The first component of type T (or derived from T) on this object, in the order added.
    template <class T>
    T* GetComponent() const;
    // This object first, then the descendants depth first in child order; inactive objects (and
    // their subtrees) are skipped unless `includeInactive`.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // This object, then each parent up to the root.
    template <class T>
    T* GetComponentInParent() const;
    std::size_t componentCount() const { return _components.size(); }
    Component* GetComponentAt(std::size_t index) const { return _components[index].get(); }

    // --- layout ------------------------------------------------------------------------------
    RectTransform transform;

    // This object's rectangle on screen in logical units, with every scale up the tree applied.
    Rect WorldRect() const;
    // Scale on screen: the product of the local scales of this object and its parents.
    Vec2 WorldScale() const;
    // The pivot relative to the parent's pivot (to the screen's top-left corner for a root), in the
    // parent's unscaled units: a second view of anchoredPosition (setting one moves the other).
    Vec2 localPosition() const;
    void SetLocalPosition(Vec2 position);
    // Size of the parent's rectangle in its own unscaled units (the screen for a root).
    Vec2 ParentSize() const;
    // The rectangle in this object's own unscaled units: size only.
    Vec2 Size() const;

private:
    friend class Engine;
    friend class Scene;
    friend class SceneManager;
    friend class Component;

    explicit GameObject(std::string name);
    // Runs the activation or deactivation cascade when `now` differs from activeInHierarchy (during a
    // build, activation waits for the end of the build).
    void UpdateActiveInHierarchy(bool now);
    void Attach(Component* component);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const;

    std::string _name;
    GameObject* _parent = nullptr;
    Scene* _scene = nullptr; // set on roots only
    std::vector<std::unique_ptr<GameObject>> _children;
    std::vector<std::unique_ptr<Component>> _components;
    bool _activeSelf = true;
    bool _activeInHierarchy = false; // kept up to date by the activation cascades
};

// --- free functions (they use the current engine) -------------------------------------------

// Destroys `object` and its subtree at the end of the current frame (at the end of the next frame when
// called outside one), or in the end-of-frame step of the first frame at least `delay` seconds later.
// Its components get OnDisable and OnDestroy; their coroutines, invokes and tweens end with it.
// Null or an object already being destroyed does nothing (a shorter delay still wins).
void Destroy(GameObject* object, float delay = 0.0f);
// Keeps the root of `object`'s tree across single scene loads (moves it to the kept scene).
void DontDestroyOnLoad(GameObject* object);

// Every component of type T (enabled or not) on active objects of all loaded scenes, in a stable order: the
// kept scene first, then the scenes in the order they were loaded; within a scene the roots in the order they
// were created, each depth first in child order; on an object its components in the order added.
template <class T>
std::vector<T*> FindObjectsOfType();
// The first of FindObjectsOfType<T>(), or nullptr.
template <class T>
T* FindObjectOfType();

namespace detail {
// Pre-order walk over active objects of all loaded scenes in the order above.
void ForEachActiveObject(const std::function<void(GameObject&)>& visit);
} // namespace detail

// ----------------------------------------------------------------------------------------------
// Template definitions.

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent<T> needs a Component");
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* component = owned.get();
    _components.push_back(std::move(owned));
    Attach(component);
    return component;
}

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& component : _components) {
        if (auto* typed = dynamic_cast<T*>(component.get())) {
            return typed;
        }
    }
    return nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !_activeInHierarchy) {
        return nullptr;
    }
    if (T* own = GetComponent<T>()) {
        return own;
    }
    for (const auto& child : _children) {
        if (T* found = child->GetComponentInChildren<T>(includeInactive)) {
            return found;
        }
    }
    return nullptr;
}

template <class T>
void GameObject::CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !_activeInHierarchy) {
        return;
    }
    for (const auto& component : _components) {
        if (auto* typed = dynamic_cast<T*>(component.get())) {
            out.push_back(typed);
        }
    }
    for (const auto& child : _children) {
        child->CollectInChildren(out, includeInactive);
    }
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const GameObject* object = this; object != nullptr; object = object->_parent) {
        if (T* found = object->GetComponent<T>()) {
            return found;
        }
    }
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return _gameObject->GetComponent<T>();
}

template <class T>
std::vector<T*> FindObjectsOfType() {
    std::vector<T*> out;
    detail::ForEachActiveObject([&](GameObject& object) {
        for (std::size_t i = 0; i < object.componentCount(); ++i) {
            if (auto* typed = dynamic_cast<T*>(object.GetComponentAt(i))) {
                out.push_back(typed);
            }
        }
    });
    return out;
}

template <class T>
T* FindObjectOfType() {
    std::vector<T*> all = FindObjectsOfType<T>();
    return all.empty() ? nullptr : all.front();
}

} // namespace engine
