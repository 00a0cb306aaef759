// SceneController: scene changes of the room connection states.
#include "game/protocol/SceneController.h"

#include "game/protocol/GameRoom.h"
#include "game/protocol/RoomReference.h"

#include "engine/GameObject.h"
#include "engine/KeepNewestInstance.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"

namespace Korvadel::Scripts::Networking {

// Each state change answers with one scene operation, and the two that must wait run as coroutines
// that give up the frame between checks. The game scene is loaded on top of whatever is open, so
// the lobby stays until the playing state unloads it, while the out state replaces every scene at
// once.
void SceneController::Awake() {
    engine::KeepNewestInstance(*this);
}

void SceneController::EnterWaitingState() {
    StartCoroutine(WaitForRoomInitAndOpenGameScene());
}

void SceneController::EnterPlayingState() {
    engine::SceneManager::UnloadSceneAsync("LobbyScene");
}

void SceneController::EnterOutState() {
    engine::SceneManager::LoadScene("LobbyScene", engine::LoadSceneMode::Single);
}

void SceneController::ReloadGameScene() {
    StartCoroutine(LoadGameSceneAgain());
}

engine::Coroutine SceneController::LoadGameSceneAgain() {
    // Waiting for the old copy to finish unloading keeps two scenes named "GameScene" from
    // existing together; when none is loaded, the load starts at once.
    if (engine::SceneManager::GetSceneByName("GameScene") != nullptr) {
        std::shared_ptr<engine::AsyncOperation> unloading =
            engine::SceneManager::UnloadSceneAsync("GameScene");
        while (unloading != nullptr && !unloading->isDone()) {
            co_await engine::NextFrame{};
        }
    }
    engine::SceneManager::LoadSceneAsync("GameScene", engine::LoadSceneMode::Additive);
}

engine::Coroutine SceneController::WaitForRoomInitAndOpenGameScene() {
    while (true) {
        // All three checks are needed in this order, because the room and then the player are
        // reached through the previous pointer.
        if (RoomRef != nullptr && RoomRef->room != nullptr && RoomRef->GetLocalPlayer() != nullptr) {
            engine::SceneManager::LoadSceneAsync("GameScene", engine::LoadSceneMode::Additive);
            co_return;
        }
        engine::Log::Info("Connecting");
        co_await engine::NextFrame{};
    }
}

} // namespace Korvadel::Scripts::Networking
