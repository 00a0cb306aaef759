// WatchPopup: the lobby's "Watch a match" button and the popup of running matches it opens.
#pragma once

namespace engine {
class GameObject;
}

namespace Korvadel {

struct GameAssets;

namespace Scripts::Networking {
class NetworkHandler;
}

// The button goes on `lobbyUi`, the popup (inactive until the button opens it) on `canvas`; a listed
// match pressed starts watching it through assets.startWatching. Nothing is built without a handler
// (a replay's lobby).
void BuildWatchPopup(engine::GameObject* canvas, engine::GameObject* lobbyUi, GameAssets& assets,
                     Scripts::Networking::NetworkHandler* handler);

} // namespace Korvadel
