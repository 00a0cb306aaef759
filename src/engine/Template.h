// Template: a builder function that creates an object tree, and Instantiate, which builds it under a parent.
#pragma once

#include <functional>
#include <string>
#include <utility>

namespace engine {

class GameObject;

// What an editor's prefab holds, as code: the builder receives the new root (already named and placed
// under the parent) and adds children, components, references and layout. It only builds; behaviour
// lives in the components. A builder that wants the template to start hidden calls
// root.SetActive(false): then no Awake runs until the object is activated.
struct Template {
    std::string name;                            // the name of the root object
    std::function<void(GameObject& root)> build; // may be empty: a plain object

    Template() = default;
    Template(std::string rootName, std::function<void(GameObject& root)> builder)
        : name(std::move(rootName)), build(std::move(builder)) {}
};

// Builds `tmpl` under `parent` (null: a root of the scene being built, else of the active scene) and
// returns the new root. While the builder runs no hook is called; after it returns, the new tree gets
// its activation cascade (Awake/OnEnable) when it is active in the hierarchy, so its components are
// usable at once. A builder that throws is logged; the part built so far is destroyed and nullptr is
// returned. Templates may instantiate other templates inside their builder.
GameObject* Instantiate(const Template& tmpl, GameObject* parent = nullptr);

} // namespace engine
