// LobbyController: nickname, tutorial and join.
#include "game/match/LobbyController.h"

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/InputField.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "engine/StoredSettings.h"
#include "game/match/ConnectionProblem.h"
#include "game/match/FriendsPopup.h"
#include "game/match/LobbyNotice.h"
#include "game/profile/SettingsKeys.h"
#include "game/protocol/NetworkHandler.h"

#include <any>
#include <string>
#include <utility>

namespace Korvadel {

using engine::StoredSettings;

namespace {

// The animator is optional: an object without one simply appears.
void Show(engine::GameObject* object) {
    if (object == nullptr) {
        return;
    }
    object->SetActive(true);
    if (auto* animator = object->GetComponent<engine::Animator>()) {
        animator->SetTrigger("Show");
    }
}

// Accepts null, so callers can pass scene references that were never set.
void SetActive(engine::GameObject* object, bool active) {
    if (object != nullptr) {
        object->SetActive(active);
    }
}

// The message shows only while it has something to say.
void SetMessage(engine::GameObject* message, engine::Label* label, std::string text) {
    // The emptiness test has to come before the move below, which leaves text in an unspecified
    // state.
    SetActive(message, !text.empty());
    if (label != nullptr) {
        label->text = std::move(text);
    }
}

} // namespace

// Without a stored nickname the popup opens in place of the lobby, and joining waits until a name
// is accepted.
void LobbyController::ConnectedToServer() {
    if (_connectionFailed) {
        return; // an open reported after the failure changes nothing: Try again starts afresh
    }
    _connected = true;
    if (StoredSettings::HasKey(SettingsKeys::PlayerNickName)) {
        SetActive(lobbyUi, true);
        if (playerNickName != nullptr) {
            playerNickName->text = StoredSettings::GetString(SettingsKeys::PlayerNickName);
        }
    } else {
        OpenNickNamePopup();
    }
    SetActive(loadingPopup, false);
    // Needs _connected set above. If the nickname popup has just opened, the request is kept and
    // tried again later.
    JoinRequestedFriends();
}

// The popup being active is also a state the other methods read: while it is open, Update starts
// no match and shows no notice.
void LobbyController::OpenNickNamePopup() {
    SetActive(nicknamePopup, true);
    SetActive(lobbyUi, false);
    Show(nicknamePopup);
}

// An empty name raises the error popup and leaves the nickname popup open, with nothing stored.
void LobbyController::AcceptNickNamePopup() {
    const std::string text = nickNameInputField != nullptr ? nickNameInputField->text() : std::string();
    if (text.empty()) {
        SetActive(errorPopup, true);
        return;
    }
    StoredSettings::SetString(SettingsKeys::PlayerNickName, text);
    if (playerNickName != nullptr) {
        playerNickName->text = StoredSettings::GetString(SettingsKeys::PlayerNickName);
    }
    SetActive(nicknamePopup, false);
    SetActive(lobbyUi, true);
    // The key is written as soon as the tutorial is shown, so it opens by itself only once for
    // these stored settings.
    if (!StoredSettings::HasKey(SettingsKeys::Tutorial)) {
        Show(tutorialPopup);
        StoredSettings::SetInt(SettingsKeys::Tutorial, 1);
    }
    // Does nothing if the tutorial has just opened; Update repeats the attempt each frame and
    // succeeds once it is closed.
    JoinRequestedFriends();
}

// Clearing friendsJoin sends a later notice about this join to the lobby's own message instead of
// the friends popup.
void LobbyController::JoinRoom() {
    if (notice != nullptr) {
        notice->friendsJoin = false;
    }
    Join(BuildJoinOptions());
}

void LobbyController::OpenFriendsPopup() {
    SetMessage(lobbyMessage, lobbyMessageText, {});
    if (friendsPopup != nullptr) {
        friendsPopup->Open();
    }
}

// Joins like JoinRoom, with the request added as the "friends" option. The friendsJoin flag
// outlives the call: Update reads it to show a refusal in the friends popup.
void LobbyController::JoinFriends(const std::string& request) {
    engine::Log::Info("Lobby: play with friends, {0}", request);
    if (notice != nullptr) {
        notice->friendsJoin = true;
    }
    net::JoinOptions options = BuildJoinOptions();
    options.Set("friends", request);
    Join(options);
}

// The shared end of both kinds of join. The counter rises with each attempt, before any answer
// from the server: a missing key reads as 0 and becomes 1. The lobby is hidden here and comes back
// through Update if a notice arrives.
void LobbyController::Join(const net::JoinOptions& options) {
    StoredSettings::SetInt(SettingsKeys::SurveyAvailable,
                           StoredSettings::GetInt(SettingsKeys::SurveyAvailable, 0) + 1);
    SetMessage(lobbyMessage, lobbyMessageText, {});
    if (networkHandler != nullptr) {
        networkHandler->JoinRoom(options);
    }
    SetActive(lobbyUi, false);
}

// Returns true only when a join was started; otherwise the request stays in the notice for a later
// call. Safe to call at any time, as it checks every condition itself.
bool LobbyController::JoinRequestedFriends() {
    if (notice == nullptr || notice->friendsRequest.empty() || !_connected || _connectionFailed ||
        (networkHandler != nullptr && networkHandler->InRoom()) ||
        (nicknamePopup != nullptr && nicknamePopup->activeSelf()) ||
        (tutorialPopup != nullptr && tutorialPopup->activeSelf())) {
        return false; // the tutorial is read first: the match would cover it
    }
    // Takes the request out before joining, so that the next Update does not join a second time.
    const std::string request = std::exchange(notice->friendsRequest, {});
    JoinFriends(request);
    return true;
}

// Only the first failure is reported; later ones would overwrite its explanation.
void LobbyController::ConnectionFailed(const Scripts::NotificationSystem::NetworkArgs& args) {
    if (_connectionFailed) {
        return;
    }
    _connectionFailed = true;
    std::string detail;
    // The pointer form of any_cast gives null on another type instead of throwing. A string is
    // used as it is, an int such as 4000 ends up in the sentence below, and anything else leaves
    // the detail empty.
    if (const auto* text = std::any_cast<std::string>(&args)) {
        detail = *text;
    } else if (const auto* code = std::any_cast<int>(&args)) {
        detail = "the server closed the connection, code " + std::to_string(*code);
    }
    const bool wasConnected = networkHandler != nullptr && networkHandler->Connected();
    const std::string endPoint = networkHandler != nullptr && networkHandler->networkInfo != nullptr
                                     ? networkHandler->networkInfo->EndPoint()
                                     : std::string();
    engine::Log::Error("Connection to {0} failed: {1}", endPoint, detail);
    if (connectionErrorText != nullptr) {
        connectionErrorText->text =
            ConnectionProblem::Describe(detail, wasConnected); // the address and detail: logged above
    }
    SetActive(loadingPopup, false);
    SetActive(lobbyUi, false);
    SetActive(connectionErrorPopup, true);
}

// Nothing in this class clears _connectionFailed, so a new attempt goes through loading the scene
// again.
void LobbyController::TryAgain() {
    engine::SceneManager::LoadSceneAsync("LobbyScene", engine::LoadSceneMode::Single);
}

// Handles at most one thing per frame, in this order: a friends request, another match, then a
// notice. What cannot be handled yet stays in the notice for a later frame.
void LobbyController::Update(float) {
    if (JoinRequestedFriends()) {
        return;
    }
    if (notice != nullptr && notice->playAgain && _connected && !_connectionFailed &&
        (networkHandler == nullptr || !networkHandler->InRoom()) &&
        (nicknamePopup == nullptr || !nicknamePopup->activeSelf())) {
        // Cleared before joining, or the following frames could ask for the match again.
        notice->playAgain = false;
        engine::Log::Info("Lobby: another match, as the player asked");
        SetActive(loadingPopup, false);
        JoinRoom();
        return;
    }
    if (notice == nullptr || notice->message.empty() || !_connected || _connectionFailed ||
        (networkHandler != nullptr && networkHandler->InRoom())) {
        return;
    }
    if (nicknamePopup != nullptr && nicknamePopup->activeSelf()) {
        return;
    }
    engine::Log::Info("Lobby notice: {0}", notice->message);
    if (notice->friendsJoin && friendsPopup != nullptr) {
        // Used up with this message, so a later one goes to the lobby unless another friends join
        // sets it again.
        notice->friendsJoin = false;
        friendsPopup->ShowError(notice->message);
    } else {
        SetMessage(lobbyMessage, lobbyMessageText, notice->message);
    }
    // Emptied after both uses above; left in place, the message would be shown again every frame.
    notice->message.clear();
    if (playerNickName != nullptr) {
        playerNickName->text = StoredSettings::GetString(SettingsKeys::PlayerNickName, "");
    }
    SetActive(loadingPopup, false);
    SetActive(lobbyUi, true);
}

// Reads the settings at the moment of joining, so a nickname just accepted is included. Missing
// settings give an empty name and avatar 0.
net::JoinOptions LobbyController::BuildJoinOptions() {
    net::JoinOptions options;
    options.Set("name", StoredSettings::GetString(SettingsKeys::PlayerNickName, ""));
    options.Set("avatar", static_cast<std::int32_t>(StoredSettings::GetInt(SettingsKeys::AvatarIndex, 0)));
    return options;
}

} // namespace Korvadel
