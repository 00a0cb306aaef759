// FriendsMatchPanel: the code, its copy, and the creator's start.
#include "game/match/FriendsMatchPanel.h"

#include "engine/Button.h"
#include "engine/Clipboard.h"
#include "engine/GameObject.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "game/protocol/GameRoom.h"
#include "game/protocol/RoomReference.h"

namespace Korvadel {

// Shows a private match's code and lets its creator start the match. Update redraws the panel from
// roomReference each time it runs, while StartMatch sends the command and sets _started, which the
// next Update turns into a disabled button and the "Starting..." caption. The number of humans
// seated, zero without a room, decides between the other two captions.
std::size_t FriendsMatchPanel::HumansSeated() const {
    if (roomReference == nullptr || roomReference->room == nullptr) {
        return 0;
    }
    const auto& players = roomReference->room->State().players;
    std::size_t humans = 0;
    for (std::size_t i = 0; i < players.Count(); ++i) {
        humans += players.At(i)->isBot ? 0 : 1;
    }
    return humans;
}

bool FriendsMatchPanel::CanStart() const {
    // Update hides the button from players who are not the creator and disables it after the
    // start, so the answer is as fresh as the last Update.
    return startButton != nullptr && startButton->gameObject()->activeInHierarchy() &&
           startButton->interactable;
}

void FriendsMatchPanel::CopyCode() {
    if (roomReference == nullptr || roomReference->friendsCode.empty()) {
        return;
    }
    engine::Clipboard::SetText(roomReference->friendsCode);
    engine::Log::Info("Friends code {0} copied", roomReference->friendsCode);
    if (copiedText != nullptr) {
        copiedText->text = "Copied";
    }
}

void FriendsMatchPanel::StartMatch() {
    if (_started || roomReference == nullptr || roomReference->room == nullptr ||
        !roomReference->friendsCreator) {
        return;
    }
    // Nothing in this class sets it back, so a second press returns above and the command goes out
    // once per panel.
    _started = true;
    engine::Log::Info("Friends match: started by its creator with {0} player(s)", HumansSeated());
    roomReference->room->Send(CommandMessage(StartCommand));
}

void FriendsMatchPanel::Update(float) {
    const bool shown =
        roomReference != nullptr && roomReference->room != nullptr && !roomReference->friendsCode.empty();
    if (content != nullptr && content->activeSelf() != shown) {
        content->SetActive(shown);
    }
    // While hidden, the labels and the button keep their last values; they are brought up to date
    // on the first Update that shows the panel.
    if (!shown) {
        return;
    }
    if (_shownCode != roomReference->friendsCode) {
        _shownCode = roomReference->friendsCode;
        if (codeText != nullptr) {
            codeText->text = _shownCode;
        }
    }
    const bool creator = roomReference->friendsCreator;
    const std::int32_t configured = roomReference->ServerGameConfig.gameParameters.maxPlayers;
    // Without a configured maximum three seats are assumed: two humans then read "Start with
    // bots", three read "Start the match".
    const std::size_t seats = configured > 0 ? static_cast<std::size_t>(configured) : 3;
    const std::size_t humans = HumansSeated();
    if (startButton != nullptr) {
        startButton->gameObject()->SetActive(creator);
        startButton->interactable = !_started;
    }
    if (startCaption != nullptr) {
        startCaption->text = _started          ? "Starting..."
                             : humans >= seats ? "Start the match"
                                               : "Start with bots";
    }
    if (waitingText != nullptr) {
        waitingText->gameObject()->SetActive(!creator);
    }
    if (seatsHint != nullptr) {
        seatsHint->text = creator ? "Share the code; start once your friends are in"
                                  : "The match starts when its creator starts it";
    }
}

} // namespace Korvadel
