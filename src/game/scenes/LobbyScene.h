// LobbyScene: the first scene: the persistent connection objects and the lobby's screens.
#pragma once

namespace Korvadel {

struct GameAssets;

// Scene builder of "LobbyScene". Objects (names are what the autoplay driver looks for):
//   NetworkHandler, RoomStateController, SceneController  persistent, each replacing older instances
//   LobbyCanvas  LobbyController
//     LoadingPopup                                   until the client is connected
//     LobbyUi       NicknameLabel, ChangeNicknameButton, AvatarChooser (PreviousAvatarButton,
//                   NextAvatarButton), PlayerCharacter, RandomCharacter, JoinButton, SurveyButton
//     SurveyController                               opens WebViewPopup (SurveyPopup.h) over the canvas
//     NicknamePopup NicknameInput, ConfirmNicknameButton
//     ErrorPopup    ErrorOkButton
//     TutorialPopup TutorialOkButton
void BuildLobbyScene(GameAssets& assets);

} // namespace Korvadel
