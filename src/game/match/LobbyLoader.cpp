// LobbyLoader: the lobby first.
#include "game/match/LobbyLoader.h"

#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "game/protocol/SceneController.h"

namespace Korvadel {

void LobbyLoader::Awake() {
    if (engine::FindObjectOfType<Scripts::Networking::SceneController>() == nullptr) {
        engine::SceneManager::LoadScene("LobbyScene", engine::LoadSceneMode::Single);
    }
    // The component has done its work; a disabled one costs nothing and never runs again.
    SetEnabled(false);
}

} // namespace Korvadel
