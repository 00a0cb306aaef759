// LobbyLoader: the lobby first.
#include "game/match/LobbyLoader.h"

#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "game/protocol/SceneController.h"

namespace Korvadel {

void LobbyLoader::Awake() {
    // The component has done its work; a disabled one costs nothing and never runs again.
    SetEnabled(false);
    if (engine::FindObjectOfType<Scripts::Networking::SceneController>() == nullptr) {
        // Asynchronous: a load that took effect at once would free this scene while it is still being
        // woken up.
        engine::SceneManager::LoadSceneAsync("LobbyScene", engine::LoadSceneMode::Single);
    }
}

} // namespace Korvadel
