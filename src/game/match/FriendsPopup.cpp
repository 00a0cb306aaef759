// FriendsPopup: create, join, paste, and the reason a join by code did not go.
#include "game/match/FriendsPopup.h"

#include "engine/Animator.h"
#include "engine/Clipboard.h"
#include "engine/GameObject.h"
#include "engine/InputField.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Popup.h"
#include "game/match/FriendsCode.h"
#include "game/match/LobbyController.h"

namespace Korvadel {

// Takes the player's choice between a new private match and an existing one and hands it to the
// lobby. JoinMatch lets a code through only after FriendsCode::Normalise accepts it; otherwise
// ShowError brings the popup up with the reason.
void FriendsPopup::Open() {
    if (errorText != nullptr) {
        errorText->text.clear();
    }
    gameObject()->SetActive(true);
    if (auto* animator = gameObject()->GetComponent<engine::Animator>()) {
        animator->SetTrigger("Show");
    }
}

void FriendsPopup::Close() {
    // A Popup component, when there is one, is in charge of closing; without it the object is
    // simply switched off.
    if (auto* popup = gameObject()->GetComponent<engine::Popup>()) {
        popup->Close();
    } else {
        gameObject()->SetActive(false);
    }
}

void FriendsPopup::CreateMatch() {
    if (lobby != nullptr) {
        lobby->JoinFriends(std::string(FriendsCode::CreateRequest));
    }
    gameObject()->SetActive(false);
}

void FriendsPopup::JoinMatch() {
    const std::string typed = codeInput != nullptr ? codeInput->text() : std::string();
    const std::optional<std::string> code = FriendsCode::Normalise(typed);
    if (!code) {
        engine::Log::Info("Friends: \"{0}\" is not a code", typed);
        ShowError(MalformedWords);
        return;
    }
    if (lobby != nullptr) {
        // The lobby gets the normalised code, not the typed text: "k7m-x4p" goes out as "K7MX4P".
        lobby->JoinFriends(*code);
    }
    gameObject()->SetActive(false);
}

void FriendsPopup::PasteCode() {
    if (codeInput != nullptr) {
        codeInput->SetText(engine::Clipboard::Text());
    }
}

void FriendsPopup::ShowError(const std::string& words) {
    // Open clears the message, so it has to run before the new words are set.
    Open();
    engine::Log::Info("Friends: {0}", words);
    if (errorText != nullptr) {
        errorText->text = words;
    }
}

} // namespace Korvadel
