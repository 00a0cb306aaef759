// FriendsPopups: building the screens of playing with friends: the lobby's popup (create a private match
// or join one by code) and the private match's panel on the matchmaking popup (the code, its copy, the
// creator's start).
#pragma once

namespace engine {
class GameObject;
class Label;
} // namespace engine

namespace Korvadel {

class FriendsMatchPanel;
class FriendsPopup;
class LobbyController;
struct GameAssets;

// The "Play with friends" popup over the lobby, inactive until opened; `lobby` joins for it.
FriendsPopup* BuildFriendsPopup(engine::GameObject* canvas, LobbyController* lobby);
// The panel at the foot of the matchmaking popup `root`, shown once the server told a code; `seatsHint`
// (the popup's hint, optional) says what starts the match.
FriendsMatchPanel* BuildFriendsMatchPanel(engine::GameObject& root, GameAssets& assets,
                                          engine::Label* seatsHint);

} // namespace Korvadel
