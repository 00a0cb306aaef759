// LobbyController: nickname, tutorial and join.
#include "game/match/LobbyController.h"

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/InputField.h"
#include "engine/Label.h"
#include "engine/StoredSettings.h"
#include "game/profile/SettingsKeys.h"
#include "game/protocol/NetworkHandler.h"

namespace Korvadel {

using engine::StoredSettings;

namespace {

void Show(engine::GameObject* object) {
    if (object == nullptr) {
        return;
    }
    object->SetActive(true);
    if (auto* animator = object->GetComponent<engine::Animator>()) {
        animator->SetTrigger("Show");
    }
}

void SetActive(engine::GameObject* object, bool active) {
    if (object != nullptr) {
        object->SetActive(active);
    }
}

} // namespace

void LobbyController::ConnectedToServer() {
    if (StoredSettings::HasKey(SettingsKeys::PlayerNickName)) {
        SetActive(lobbyUi, true);
        if (playerNickName != nullptr) {
            playerNickName->text = StoredSettings::GetString(SettingsKeys::PlayerNickName);
        }
    } else {
        OpenNickNamePopup();
    }
    SetActive(loadingPopup, false);
}

void LobbyController::OpenNickNamePopup() {
    SetActive(nicknamePopup, true);
    SetActive(lobbyUi, false);
    Show(nicknamePopup);
}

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
    if (!StoredSettings::HasKey(SettingsKeys::Tutorial)) {
        Show(tutorialPopup);
        StoredSettings::SetInt(SettingsKeys::Tutorial, 1);
    }
}

void LobbyController::JoinRoom() {
    StoredSettings::SetInt(SettingsKeys::SurveyAvailable,
                           StoredSettings::GetInt(SettingsKeys::SurveyAvailable, 0) + 1);
    if (networkHandler != nullptr) {
        networkHandler->JoinRoom(BuildJoinOptions());
    }
    SetActive(lobbyUi, false);
}

net::JoinOptions LobbyController::BuildJoinOptions() {
    net::JoinOptions options;
    options.Set("name", StoredSettings::GetString(SettingsKeys::PlayerNickName, ""));
    options.Set("avatar", static_cast<std::int32_t>(StoredSettings::GetInt(SettingsKeys::AvatarIndex, 0)));
    return options;
}

} // namespace Korvadel
