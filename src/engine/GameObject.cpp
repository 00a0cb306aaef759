// GameObject: creation, activation, the tree, layout, and the free functions over objects.
#include "engine/GameObject.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"

#include <algorithm>

namespace engine {

// Sets the name only. Create links the object to a parent or scene and sets the active flag; until
// then activeInHierarchy is false.
GameObject::GameObject(std::string name) : _name(std::move(name)) {}

GameObject::~GameObject() {
    // Children first, then components newest first, so nothing is freed under a sibling still alive.
    while (!_children.empty()) {
        // Members left to themselves would be destroyed in reverse order of declaration,
        // components before children, so this order has to be spelled out. Each pop frees the last
        // child with its whole subtree.
        _children.pop_back();
    }
    while (!_components.empty()) {
        _components.pop_back();
    }
}

GameObject* GameObject::Create(std::string name, GameObject* parent) {
    // Looked up before anything is allocated, so without a current engine the call throws and
    // leaves the tree unchanged.
    Engine& engine = Engine::Require();
    std::unique_ptr<GameObject> owned(new GameObject(std::move(name)));
    GameObject* object = owned.get();
    if (parent != nullptr) {
        object->_parent = parent;
        // A new object has activeSelf true, so the parent's flag alone decides. It has no
        // components yet, so no cascade is needed.
        object->_activeInHierarchy = parent->_activeInHierarchy;
        parent->_children.push_back(std::move(owned));
    } else {
        Scene& scene = engine.ActiveSceneForNewRoots();
        object->_scene = &scene;
        object->_activeInHierarchy = true;
        scene._roots.push_back(std::move(owned));
    }
    if (engine._building > 0) {
        engine._builtRoots.emplace_back(object); // its hooks wait for the end of the build
    }
    return object;
}

GameObject* GameObject::AddChild(std::string name) {
    return Create(std::move(name), this);
}

void GameObject::Attach(Component* component) {
    // Set before any hook can run, because Component::GetComponent goes through this pointer.
    component->_gameObject = this;
    Engine& engine = Engine::Require();
    engine.RegisterComponent(*component);
    if (_activeInHierarchy) {
        if (engine._building > 0) {
            // During a build this object may already be in the list from Create or an earlier
            // component, so the list can hold it more than once.
            engine._builtRoots.emplace_back(this);
        } else {
            engine.ActivateComponent(*component);
        }
    }
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active) {
        return;
    }
    _activeSelf = active;
    // A root counts as having an active parent. Under an inactive parent, SetActive(true) changes
    // only activeSelf, and no cascade runs.
    const bool parentActive = _parent == nullptr || _parent->_activeInHierarchy;
    UpdateActiveInHierarchy(active && parentActive);
}

void GameObject::SetParent(GameObject* parent) {
    if (parent == _parent) {
        return;
    }
    // Starts at the new parent itself, so passing this object as its own parent is refused too.
    for (GameObject* p = parent; p != nullptr; p = p->_parent) {
        if (p == this) {
            Log::Error("SetParent: \"{0}\" cannot become a child of its own descendant \"{1}\"", _name,
                       parent->_name);
            return;
        }
    }
    // Read before unlinking: only roots store a scene, so a child finds its own by walking up the
    // old parents.
    Scene* oldScene = scene();
    auto& from = _parent != nullptr ? _parent->_children : _scene->_roots;
    auto it = std::find_if(from.begin(), from.end(), [this](const auto& c) { return c.get() == this; });
    // Ownership is taken out of the slot first; erasing a slot that still owned the object would
    // destroy it.
    std::unique_ptr<GameObject> owned = std::move(*it);
    from.erase(it);
    _parent = parent;
    if (parent != nullptr) {
        _scene = nullptr;
        parent->_children.push_back(std::move(owned));
    } else {
        _scene = oldScene;
        oldScene->_roots.push_back(std::move(owned));
    }
    // Runs last, so hooks started by the cascade see the object in its new place.
    UpdateActiveInHierarchy(_activeSelf && (parent == nullptr || parent->_activeInHierarchy));
}

void GameObject::UpdateActiveInHierarchy(bool now) {
    if (now == _activeInHierarchy) {
        return;
    }
    Engine& engine = Engine::Require();
    if (now) {
        // Flags change over the subtree at once, even during a build; only the hooks in Activate
        // are put off.
        engine.MarkActive(*this);
        if (engine._building > 0) {
            engine._builtRoots.emplace_back(this);
        } else {
            engine.Activate(*this);
        }
    } else {
        engine.Deactivate(*this);
    }
}

GameObject* GameObject::GetChild(std::size_t index) const {
    return index < _children.size() ? _children[index].get() : nullptr;
}

std::size_t GameObject::GetSiblingIndex() const {
    const auto& siblings = _parent != nullptr ? _parent->_children : _scene->_roots;
    for (std::size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == this) {
            return i;
        }
    }
    return 0;
}

void GameObject::SetSiblingIndex(std::size_t index) {
    auto& siblings = _parent != nullptr ? _parent->_children : _scene->_roots;
    const std::size_t current = GetSiblingIndex();
    // The list holds at least this object, so size() - 1 cannot wrap below zero.
    index = std::min(index, siblings.size() - 1);
    if (index == current) {
        return;
    }
    std::unique_ptr<GameObject> owned = std::move(siblings[current]);
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(current));
    // The index is the final position, counted after the removal: moving A to 2 in A B C D leaves
    // B C D, then gives B C A D.
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(index), std::move(owned));
}

void GameObject::SetAsLastSibling() {
    // Converts to the largest size_t, which SetSiblingIndex clamps to the last position.
    SetSiblingIndex(static_cast<std::size_t>(-1));
}

// Takes the first child with a matching name at each level, active or not, and never goes back:
// with two children named "Panel", only the first is searched for "OkButton". A trailing slash is
// ignored, and an empty path gives nullptr.
GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* current = this;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (const auto& child : current->_children) {
            if (child->_name == part) {
                next = child.get();
                break;
            }
        }
        if (next == nullptr) {
            return nullptr;
        }
        current = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return current == this ? nullptr : const_cast<GameObject*>(current);
}

Scene* GameObject::scene() const {
    const GameObject* root = this;
    while (root->_parent != nullptr) {
        root = root->_parent;
    }
    return root->_scene;
}

Vec2 GameObject::ParentSize() const {
    // Calls Size on the parent, which calls ParentSize in turn, so the recursion climbs until a
    // root takes the logical screen size.
    return _parent != nullptr ? _parent->Size() : Vec2{platform::LogicalWidth, platform::LogicalHeight};
}

Vec2 GameObject::Size() const {
    const Rect local = transform.LocalRect(ParentSize());
    return {local.w, local.h};
}

Vec2 GameObject::WorldScale() const {
    Vec2 scale = transform.localScale;
    for (const GameObject* p = _parent; p != nullptr; p = p->_parent) {
        scale.x *= p->transform.localScale.x;
        scale.y *= p->transform.localScale.y;
    }
    return scale;
}

// Recurses to the root, and each level also walks up for scale and size, so the cost grows with
// the square of the depth.
Rect GameObject::WorldRect() const {
    // The parent's rectangle on screen and its scale give the mapping of the parent's local space.
    Rect parentRect{0.0f, 0.0f, platform::LogicalWidth, platform::LogicalHeight};
    Vec2 parentScale{1.0f, 1.0f};
    Vec2 parentSize{platform::LogicalWidth, platform::LogicalHeight};
    if (_parent != nullptr) {
        parentRect = _parent->WorldRect();
        parentScale = _parent->WorldScale();
        parentSize = _parent->Size();
    }
    const Rect local = transform.LocalRect(parentSize);
    const Vec2 pivot = transform.PivotInParent(parentSize);
    const Vec2 scale{parentScale.x * transform.localScale.x, parentScale.y * transform.localScale.y};
    // The pivot is placed with the parent's scale only, as the object's own scale works around the
    // pivot. With the parent at x 100, scale 2 and the pivot at 30, pivotX is 160; a width of 40,
    // pivot 0.5 and local scale 1 then give x 120 and width 80.
    const float pivotX = parentRect.x + pivot.x * parentScale.x;
    const float pivotY = parentRect.y + pivot.y * parentScale.y;
    return {pivotX - local.w * transform.pivot.x * scale.x, pivotY - local.h * transform.pivot.y * scale.y,
            local.w * scale.x, local.h * scale.y};
}

Vec2 GameObject::localPosition() const {
    if (_parent == nullptr) {
        const Vec2 pivot = transform.PivotInParent(ParentSize());
        return {pivot.x, pivot.y};
    }
    const Vec2 parentSize = _parent->Size();
    const Vec2 pivot = transform.PivotInParent(parentSize);
    // Shifts the origin from the parent's corner to its pivot: for a parent 200 wide with pivot
    // 0.5, a child pivot at 130 gives 30.
    return {pivot.x - parentSize.x * _parent->transform.pivot.x,
            pivot.y - parentSize.y * _parent->transform.pivot.y};
}

void GameObject::SetLocalPosition(Vec2 position) {
    const Vec2 current = localPosition();
    // Adds the difference instead of assigning, so the anchors' share of the position stays as it
    // is: going from 30 to 50 adds 20.
    transform.anchoredPosition.x += position.x - current.x;
    transform.anchoredPosition.y += position.y - current.y;
}

// --- free functions ---------------------------------------------------------------------------

void Destroy(GameObject* object, float delay) {
    // Checked before the engine is required, so a null object is accepted even with no current
    // engine.
    if (object == nullptr) {
        return;
    }
    Engine::Require().RequestDestroy(*object, delay);
}

void DontDestroyOnLoad(GameObject* object) {
    if (object == nullptr) {
        return;
    }
    Engine::Require().Keep(*object);
}

namespace detail {
void ForEachActiveObject(const std::function<void(GameObject&)>& visit) {
    // Without a current engine nothing is visited, so FindObjectsOfType returns an empty list
    // instead of throwing.
    if (Engine* engine = Engine::Current()) {
        engine->ForEachActiveObject(visit);
    }
}
} // namespace detail

} // namespace engine
