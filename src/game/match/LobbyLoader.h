// LobbyLoader: placed in scenes that must not be the first one: sends the application to the lobby
// when that scene is opened before the lobby ever ran.
#pragma once

#include "engine/Component.h"

namespace Korvadel {

class LobbyLoader : public engine::Component {
protected:
    // No SceneController yet: loads "LobbyScene" in single mode. Then removes itself.
    void Awake() override;
};

} // namespace Korvadel
