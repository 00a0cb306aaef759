// The scenes of this build: the demo scene, until the game registers its own.
#include "app/RegisterScenes.h"

#include "app/DemoScene.h"
#include "engine/SceneManager.h"

namespace app {

std::string RegisterScenes(const AppOptions& options) {
    (void)options; // the demo needs no server, nickname or match settings
    engine::SceneManager::Register(DemoSceneName, BuildDemoScene);
    return DemoSceneName;
}

} // namespace app
