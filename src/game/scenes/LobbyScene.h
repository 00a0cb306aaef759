// LobbyScene: the first scene: the persistent connection objects and the lobby's screens.
#pragma once

namespace Korvadel {

struct GameAssets;

// Scene builder of "LobbyScene". Objects (the names found by code are in WidgetNames.h):
//   NetworkHandler, RoomStateController (+ RoomLossRecorder), SceneController  persistent, each
//                                                  replacing older instances
//   LobbyCanvas  LobbyController
//     LoadingPopup                                   until the client is connected
//     LobbyUi       NicknameLabel, ChangeNicknameButton, AvatarChooser (PreviousAvatarButton,
//                   NextAvatarButton), PlayerCharacter, RandomCharacter, JoinButton, SurveyButton,
//                   LobbyMessage
//     SurveyController                               opens WebViewPopup (SurveyPopup.h) over the canvas
//     NicknamePopup NicknameInput, ConfirmNicknameButton
//     ErrorPopup    ErrorOkButton
//     TutorialPopup TutorialOkButton
//     ConnectionErrorPopup  ConnectionErrorText, TryAgainButton
// Every popup is a Ui::PopupRoot: it dims the lobby and takes every press behind it.
void BuildLobbyScene(GameAssets& assets);

} // namespace Korvadel
