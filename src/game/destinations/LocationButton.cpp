// LocationButton: travel cost, badges, presses and the refusal animation of one destination.
#include "game/destinations/LocationButton.h"

#include "game/protocol/GameRoom.h"
#include "game/protocol/RoomReference.h"

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Label.h"
#include "engine/Tween.h"
#include "game/match/GameController.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace Korvadel {

namespace {

// Place names are plain ASCII ("GAS_STATION"), so the locale's case folding is the ASCII one.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    // Passing both end iterators makes a length difference a mismatch, so "GAS" does not equal
    // "GAS_STATION" and neither view is read past its end.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // The casts matter because std::tolower is undefined for a negative char value.
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

void LocationButton::Start() {
    if (actionButton != nullptr) {
        actionButton->onClick.AddListener([this] { OnPress(); });
    }
    if (roomReference != nullptr && roomReference->room != nullptr) {
        _matchSubscription = roomReference->room->State().matchState.OnChange.Subscribe(
            [this](net::schema::ChangeList changes) { OnMatchStateChanged(changes); });
        _playerState = roomReference->GetLocalPlayer();
    }
    // Runs without a room too, so the badges show a cost from the start; the button then stays
    // disabled, since there is no record to take gas from.
    UpdateButtonState();
}

void LocationButton::OnDestroy() {
    _matchSubscription.Unsubscribe();
}

void LocationButton::OnMatchStateChanged(net::schema::ChangeList changes) {
    for (const net::schema::Change& change : changes) {
        // The phase is read from the room's state, not from the change itself, so the refresh
        // follows the phase that holds now.
        if (change.field == "turnState" && TurnState() == DecisionState) {
            // The local record may have arrived after Start (the scene comes up while the room fills).
            if (_playerState == nullptr && roomReference != nullptr) {
                _playerState = roomReference->GetLocalPlayer();
            }
            UpdateButtonState();
        }
    }
}

std::string_view LocationButton::TurnState() const {
    if (roomReference == nullptr || roomReference->room == nullptr) {
        // An empty view never equals DecisionState, so without a room CanGoToLocation refuses the
        // press.
        return {};
    }
    return roomReference->room->State().matchState.turnState;
}

std::int32_t LocationButton::GetCurrentCost() const {
    // With goCost 2 and stayCost 1, a lastPlace of "dumpster" against the location "DUMPSTER"
    // costs 1, and another place costs 2.
    if (_playerState != nullptr && SameIgnoringCase(_playerState->lastPlace, location)) {
        return stayCost;
    }
    return goCost;
}

bool LocationButton::HasGasToLocation() const {
    // Gas equal to the cost is enough: 2 gas pays for a trip of 2 and leaves the tank empty.
    return _playerState != nullptr && _playerState->gas >= GetCurrentCost();
}

bool LocationButton::CanGoToLocation() const {
    return TurnState() == DecisionState && additionalCondition && HasGasToLocation();
}

void LocationButton::UpdateButtonState() {
    if (actionButton != nullptr) {
        // Only gas and spectating decide the flag. The phase and additionalCondition are left to
        // OnPress, so a click outside the decision phase still gets a visible refusal.
        actionButton->interactable =
            HasGasToLocation() && (roomReference == nullptr || !roomReference->spectating);
    }
    const std::int32_t cost = GetCurrentCost();
    if (cost != 0) {
        if (gasCost != nullptr) {
            gasCost->SetActive(true);
            if (gasCostText != nullptr) {
                gasCostText->text = fmt::format("{0}", cost);
            }
        }
        if (freeCost != nullptr) {
            freeCost->SetActive(false);
        }
    } else {
        if (freeCost != nullptr) {
            freeCost->SetActive(true);
        }
        if (gasCost != nullptr) {
            gasCost->SetActive(false);
        }
    }
    // Raised last so that listeners see the finished flag and badges and can override them without
    // being overwritten in the same pass.
    afterUpdateButtonState.Invoke();
}

void LocationButton::OnPress() {
    // Everything is checked again at the press, because the flag dates from the last refresh and
    // gas or phase may have changed since.
    if (CanGoToLocation()) {
        if (gameController != nullptr && !gameController->GoToAction(location)) {
            ShowRefusal(TooLateText);
        }
        return;
    }
    // The same message floats whichever condition failed, not only for a lack of gas.
    NoGasFeedback();
}

void LocationButton::ShowRefusal(const std::string& words) {
    if (animating || notEnoighGasFeedback == nullptr) {
        return;
    }
    // The animating check above keeps this from saving an earlier refusal's words as the message's
    // own text, which would then be restored for good.
    _restoreText = notEnoighGasFeedback->text;
    _restore = true;
    _shownWords = words;
    notEnoighGasFeedback->text = words;
    NoGasFeedback();
}

LocationButton* LocationButton::Find(std::string_view location) {
    for (LocationButton* button : engine::FindObjectsOfType<LocationButton>()) {
        // Unlike the lastPlace comparison in GetCurrentCost, this match is case-sensitive.
        if (button->location == location) {
            return button;
        }
    }
    return nullptr;
}

void LocationButton::NoGasFeedback() {
    if (animating || notEnoighGasFeedback == nullptr) {
        return;
    }
    engine::Label* label = notEnoighGasFeedback;
    engine::GameObject* object = label->gameObject();
    object->SetActive(true);
    // Stays set until the move completes, so repeated presses cannot start overlapping tweens on
    // the same label.
    animating = true;
    engine::Tween::Fade(label, 0.3f, 0.8f);
    engine::Tween::MoveLocal(object, {0.0f, notEnoughtGasFeedbackTranslation}, 1.0f)
        .OnComplete([this, label, object] {
            // Fading and moving altered the label, so both are reset here; otherwise the next
            // refusal would start transparent and displaced.
            label->alpha = 1.0f;
            object->SetLocalPosition({0.0f, 0.0f});
            if (_restore && label->text == _shownWords) { // unless a companion wrote its own since
                label->text = _restoreText;
            }
            _restore = false;
            animating = false;
            object->SetActive(false);
        });
}

} // namespace Korvadel
