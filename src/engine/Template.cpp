// Instantiate: building a template's object tree with its hooks held back until it is complete.
#include "engine/Template.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Guard.h"

#include <fmt/format.h>

namespace engine {

GameObject* Instantiate(const Template& tmpl, GameObject* parent) {
    Engine& engine = Engine::Require();
    ++engine._building;
    GameObject* root = GameObject::Create(tmpl.name, parent);
    Ref<GameObject> ref(root);
    bool built = true;
    if (tmpl.build) {
        built = Guard(fmt::format("template \"{}\"", tmpl.name), [&] { tmpl.build(*root); });
    }
    --engine._building;
    if (!built || !ref) {
        if (GameObject* partial = ref.Get()) {
            engine.DestroyNow(*partial); // never awoken: no hook runs
        }
        if (engine._building == 0) {
            engine.FlushBuilt();
        }
        return nullptr;
    }
    engine._builtRoots.emplace_back(root);
    if (engine._building == 0) {
        engine.FlushBuilt();
    }
    return ref.Get();
}

} // namespace engine
