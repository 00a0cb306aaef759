// LobbyController: the lobby's screens: the loading popup until connected, the nickname popup for a
// first-time player, the tutorial once, then the lobby UI with the join control.
#pragma once

#include "engine/Component.h"
#include "game/profile/SettingsKeys.h"
#include "game/protocol/NetworkEvent.h"
#include "net/JoinOptions.h"

namespace engine {
class GameObject;
class InputField;
class Label;
} // namespace engine

namespace Korvadel {

class FriendsPopup;
struct LobbyNotice;

namespace Scripts::Networking {
class NetworkHandler;
}

class LobbyController : public engine::Component {
public:
    static constexpr const char* PlayerNickNameKey = SettingsKeys::PlayerNickName;

    Scripts::Networking::NetworkHandler* networkHandler = nullptr;
    engine::GameObject* loadingPopup = nullptr;
    engine::GameObject* lobbyUi = nullptr;
    engine::GameObject* nicknamePopup = nullptr; // animation trigger "Show"
    engine::GameObject* errorPopup = nullptr;
    engine::GameObject* tutorialPopup = nullptr; // animation trigger "Show"
    engine::InputField* nickNameInputField = nullptr;
    engine::Label* playerNickName = nullptr;
    // Shown when the connection to the game server fails or is lost; its "Try again" calls TryAgain.
    engine::GameObject* connectionErrorPopup = nullptr;
    engine::Label* connectionErrorText = nullptr; // what failed, in the player's words
    engine::GameObject* lobbyMessage = nullptr;   // on lobbyUi: why the lobby is back (a lost match)
    engine::Label* lobbyMessageText = nullptr;    // its text
    LobbyNotice* notice = nullptr;                // shared: reasons a room was lost, told once
    FriendsPopup* friendsPopup = nullptr;         // optional: "Play with friends"

    // Response to the client-open event: the lobby UI with the stored nickname, or the nickname popup.
    void ConnectedToServer();
    // Shows the nickname popup over a hidden lobby UI.
    void OpenNickNamePopup();
    // Confirms the typed nickname: an empty one shows errorPopup; otherwise it is stored and shown, and
    // the tutorial follows once per installation.
    void AcceptNickNamePopup();
    // Counts the join under "SurveyAvailable" and joins with the stored nickname and avatar.
    void JoinRoom();
    // Opens the friends popup over the lobby UI.
    void OpenFriendsPopup();
    // JoinRoom with the join option "friends" = `request`: "new" creates a private match, a code joins
    // that one. A refusal is told in the friends popup.
    void JoinFriends(const std::string& request);
    // Response to the client-error and client-close events: the connection failed or was lost, and the
    // lobby can join nothing more. Logs the reason and shows connectionErrorPopup (first reason only: a
    // close follows every error).
    void ConnectionFailed(const Scripts::NotificationSystem::NetworkArgs& args);
    // The error popup's "Try again": loads "LobbyScene" anew, whose new handler connects afresh.
    void TryAgain();
    // The join options: "name" = stored "PlayerNickName" (empty if absent), "avatar" = stored
    // "AvatarIndex" (0 if absent) as a 32-bit integer.
    static net::JoinOptions BuildJoinOptions();

protected:
    // Tells the notice (a refused join, a lost match) on the lobby UI once the lobby is usable again:
    // connected, no room open and no nickname being asked for.
    void Update(float dt) override;

private:
    // Joins the private match the command line asked for, once the lobby is usable; true when it did.
    bool JoinRequestedFriends();
    void Join(const net::JoinOptions& options);

    bool _connected = false; // ConnectedToServer has run
    bool _connectionFailed = false;
};

} // namespace Korvadel
