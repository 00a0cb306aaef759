// Scene: access to its roots.
#include "engine/Scene.h"

#include "engine/GameObject.h"

namespace engine {

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    out.reserve(_roots.size());
    for (const auto& root : _roots) {
        out.push_back(root.get());
    }
    return out;
}

} // namespace engine
