// SceneController: loads and unloads the lobby and game scenes in answer to the room connection states.
#pragma once

#include "engine/Component.h"
#include "engine/Coroutine.h"

namespace Korvadel::Scripts::Networking {

struct RoomReference;

// One lives at a time (a new one destroys the objects of older ones) and its object persists across
// scene loads. Its three operations are responses of game event listeners set up in the lobby scene.
class SceneController : public engine::Component {
public:
    RoomReference* RoomRef = nullptr;

    // Starts WaitForRoomInitAndOpenGameScene.
    void EnterWaitingState();
    // Unloads "LobbyScene" asynchronously; "GameScene" stays.
    void EnterPlayingState();
    // Loads "LobbyScene" in single mode.
    void EnterOutState();
    // The seat of the running match was taken back on a new room: "GameScene" is built again on its
    // state (unloaded, then loaded additively), so it joins the phase under way.
    void ReloadGameScene();

protected:
    void Awake() override;

private:
    // Every frame: once the local player's record is in the room's players, loads "GameScene"
    // additively (asynchronously) and ends; until then logs "Connecting" and waits a frame.
    engine::Coroutine WaitForRoomInitAndOpenGameScene();
    engine::Coroutine LoadGameSceneAgain();
};

} // namespace Korvadel::Scripts::Networking
