// LobbyLoader: placed in scenes that must not be the first one: sends the application to the lobby
// when that scene is opened before the lobby ever ran.
#pragma once

#include "engine/Component.h"

namespace Korvadel {

class LobbyLoader : public engine::Component {
protected:
    // Disables itself; with no SceneController yet, loads "LobbyScene" in single mode (in the next frame).
    void Awake() override;
};

} // namespace Korvadel
