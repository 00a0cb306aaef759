// LobbyController: the lobby's screens: the loading popup until connected, the nickname popup for a
// first-time player, the tutorial once, then the lobby UI with the join control.
#pragma once

#include "engine/Component.h"
#include "net/JoinOptions.h"

namespace engine {
class GameObject;
class InputField;
class Label;
} // namespace engine

namespace Korvadel {

namespace Scripts::Networking {
class NetworkHandler;
}

class LobbyController : public engine::Component {
public:
    static constexpr const char* PlayerNickNameKey = "PlayerNickName"; // SettingsKeys::PlayerNickName

    Scripts::Networking::NetworkHandler* networkHandler = nullptr;
    engine::GameObject* loadingPopup = nullptr;
    engine::GameObject* lobbyUi = nullptr;
    engine::GameObject* nicknamePopup = nullptr; // animation trigger "Show"
    engine::GameObject* errorPopup = nullptr;
    engine::GameObject* tutorialPopup = nullptr; // animation trigger "Show"
    engine::InputField* nickNameInputField = nullptr;
    engine::Label* playerNickName = nullptr;

    // Response to the client-open event: the lobby UI with the stored nickname, or the nickname popup.
    void ConnectedToServer();
    // Shows the nickname popup over a hidden lobby UI.
    void OpenNickNamePopup();
    // Confirms the typed nickname: an empty one shows errorPopup; otherwise it is stored and shown, and
    // the tutorial follows once per installation.
    void AcceptNickNamePopup();
    // Counts the join under "SurveyAvailable" and joins with the stored nickname and avatar.
    void JoinRoom();
    // The join options: "name" = stored "PlayerNickName" (empty if absent), "avatar" = stored
    // "AvatarIndex" (0 if absent) as a 32-bit integer.
    static net::JoinOptions BuildJoinOptions();
};

} // namespace Korvadel
