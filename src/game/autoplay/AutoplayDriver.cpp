// AutoplayDriver: pressing the widgets on screen as a player would.
#include "game/autoplay/AutoplayDriver.h"

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/InputField.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "game/autoplay/MatchReporter.h"
#include "game/destinations/LocationButton.h"
#include "game/inventory/ItemCellButton.h"
#include "game/match/GameController.h"
#include "game/protocol/GameRoom.h"
#include "game/protocol/RoomReference.h"
#include "game/scenes/WidgetNames.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fmt/format.h>
#include <limits>
#include <utility>

namespace Korvadel {

namespace {

// The first active, interactable widget of type T on an object named `name`, or nullptr.
template <class T>
T* FindWidget(std::string_view name) {
    for (T* widget : engine::FindObjectsOfType<T>()) {
        if (widget->gameObject()->name() == name && widget->isActiveAndEnabled() &&
            widget->IsInteractable()) {
            return widget;
        }
    }
    return nullptr;
}

engine::GameObject* FindActiveObject(std::string_view name) {
    engine::GameObject* found = nullptr;
    engine::detail::ForEachActiveObject([&](engine::GameObject& object) {
        if (found == nullptr && object.name() == name) {
            found = &object;
        }
    });
    return found;
}

} // namespace

void AutoplayDriver::Awake() {
    engine::DontDestroyOnLoad(gameObject());
}

void AutoplayDriver::Update(float dt) {
    _time += dt;
    _sinceAction += dt;
    if (_sinceAction < actionInterval) {
        return;
    }
    if (Act() || waitOnEveryScreen) {
        _sinceAction = 0.0f;
    }
}

bool AutoplayDriver::Act() {
    if (Press(WidgetNames::ErrorOkButton) || Press(WidgetNames::TutorialOkButton) || TypeNickname()) {
        return true;
    }
    if (auto* tryAgain = FindWidget<engine::Button>(WidgetNames::TryAgainButton)) {
        if (!RetryDue(_connections)) {
            return false;
        }
        ++_connections.attempts;
        ClickAt(*tryAgain->gameObject());
        return true;
    }
    if (VisitSettingsOnce()) {
        return true;
    }
    // The press hides the lobby UI in the next frame; PLAY still there a second later means the lobby
    // came back (a refused join), so it is pressed again, once a retry is due.
    if (engine::Button* join = FindWidget<engine::Button>(WidgetNames::JoinButton);
        join != nullptr && (_pressedJoin.Get() != join || _time - _joinPressedAt >= 1.0)) {
        _connections = Retries{"connection"}; // PLAY is offered: the lobby is connected
        if (!RetryDue(_joins)) {
            return false;
        }
        _pressedJoin = join;
        _joinPressedAt = _time;
        ++_joins.attempts;
        ClickAt(*join->gameObject());
        return true;
    }
    if (ChooseDestination()) {
        return true;
    }
    if (Press(WidgetNames::DumpsterConfirmButton) || DiscardCheapest()) {
        return true;
    }
    // The end-of-match popup waits for touches (one, or two for the winner), each only from a moment
    // on: touch it at every step while it is there.
    if (engine::GameObject* popup = FindActiveObject(WidgetNames::EndGamePopup)) {
        ClickAt(*popup);
        return true;
    }
    return false;
}

bool AutoplayDriver::RetryDue(Retries& retries) {
    if (_gaveUp) {
        return false;
    }
    if (reporter != nullptr && reporter->matchesStarted() != _matchesStartedSeen) {
        _matchesStartedSeen = reporter->matchesStarted();
        _joins = Retries{"join"};
    }
    if (retries.attempts == 0) {
        return true;
    }
    if (!retries.pausing) {
        ++retries.failed;
        const std::string reason = reporter != nullptr && !reporter->lastFailure().empty()
                                       ? reporter->lastFailure()
                                       : fmt::format("the {0} came to nothing", retries.what);
        if (retries.failed >= maxFailedAttempts) {
            _gaveUp = true;
            engine::Log::Error("Autoplay gives up after {0} failed {1}s: {2}", retries.failed, retries.what,
                               reason);
            if (reporter != nullptr) {
                reporter->GiveUp(fmt::format("{0} (gave up after {1} {2} attempts)", reason, retries.failed,
                                             retries.what));
            }
            return false;
        }
        const double delay = firstRetryDelay * std::pow(2.0, retries.failed - 1);
        engine::Log::Info("Autoplay retries the {0} in {1} s after: {2}", retries.what, delay, reason);
        retries.pausing = true;
        retries.retryAt = _time + delay;
    }
    if (_time < retries.retryAt) {
        return false;
    }
    retries.pausing = false;
    return true;
}

bool AutoplayDriver::ChooseDestination() {
    auto* controller = engine::FindObjectOfType<GameController>();
    if (controller == nullptr || controller->isChangingTurn || controller->roomRef == nullptr ||
        controller->roomRef->room == nullptr) {
        return false;
    }
    const MatchState& match = controller->roomRef->room->State().matchState;
    const PlayerState* local = controller->roomRef->GetLocalPlayer();
    if (match.turnState != GameController::DecisionState || local == nullptr ||
        local->action.find_first_not_of(" \t\r\n") != std::string::npos) {
        return false;
    }
    if (match.turnNumber == _pressedTurn && engine::Time::time() - _pressedAt < retrySeconds) {
        return false; // the last press is on its way
    }
    std::vector<LocationButton*> choices;
    for (LocationButton* button : engine::FindObjectsOfType<LocationButton>()) {
        if (button->isActiveAndEnabled() && button->actionButton != nullptr &&
            button->actionButton->IsInteractable() && button->CanGoToLocation()) {
            choices.push_back(button);
        }
    }
    LocationButton* choice = PickDestination(choices);
    if (choice == nullptr) {
        return false;
    }
    _pressedTurn = match.turnNumber;
    _pressedAt = engine::Time::time();
    ClickAt(*choice->actionButton->gameObject());
    return true;
}

LocationButton* AutoplayDriver::PickDestination(const std::vector<LocationButton*>& choices) const {
    auto* controller = engine::FindObjectOfType<GameController>();
    const auto& reference = *controller->roomRef;
    const PlayerState& local = *reference.GetLocalPlayer();
    const std::int32_t turn = reference.room->State().matchState.turnNumber;
    const auto& parameters = reference.ServerGameConfig.gameParameters;
    auto find = [&](std::string_view location) -> LocationButton* {
        for (LocationButton* button : choices) {
            if (button->location == location) {
                return button;
            }
        }
        return nullptr;
    };
    const auto& auctionTurns = parameters.auctionTurns;
    if (std::find(auctionTurns.begin(), auctionTurns.end(), turn) != auctionTurns.end() && local.money > 0) {
        if (LocationButton* auction = find("AUCTION")) {
            return auction;
        }
    }
    std::int32_t dearest = 0;
    for (LocationButton* button : engine::FindObjectsOfType<LocationButton>()) {
        dearest = std::max(dearest, button->goCost);
    }
    if (local.gas < dearest) {
        if (LocationButton* gas = find("GAS_STATION")) {
            return gas;
        }
    }
    std::int32_t held = 0;
    for (std::size_t i = 0; i < local.items.Count(); ++i) {
        held += local.items.At(i);
    }
    const bool roomInBag = parameters.itemLimit <= 0 || held < parameters.itemLimit;
    const std::pair<std::string_view, int> weights[] = {
        // A full bag still digs now and then: the find may be worth more than the cheapest unit,
        // which the discard view then throws away.
        {"DUMPSTER", roomInBag ? 4 : 1},
        {"BUYER", held >= 2 ? 4 : 0},
        {"SPECIALIST", 1},
        {"GAS_STATION", 1},
    };
    std::vector<std::pair<LocationButton*, int>> weighted;
    int total = 0;
    for (const auto& [location, weight] : weights) {
        if (LocationButton* button = find(location); button != nullptr && weight > 0) {
            weighted.emplace_back(button, weight);
            total += weight;
        }
    }
    if (total == 0) {
        return choices.empty() ? nullptr : choices.front();
    }
    int roll = engine::Random::Range(0, total);
    for (const auto& [button, weight] : weighted) {
        if (roll < weight) {
            return button;
        }
        roll -= weight;
    }
    return weighted.back().first;
}

bool AutoplayDriver::DiscardCheapest() {
    engine::GameObject* view = FindActiveObject(WidgetNames::DiscardView);
    if (view == nullptr) {
        return false;
    }
    if (Press(WidgetNames::DiscardConfirmButton)) {
        return true;
    }
    // The price as the cell shows it ("$12.5"); a cell whose price does not read counts as dearest.
    const auto price = [](const ItemCellButton& cell) {
        const std::string text = cell.valueIndicator != nullptr ? cell.valueIndicator->text : "";
        const std::size_t digits = text.find_first_of("0123456789");
        if (digits == std::string::npos) {
            return std::numeric_limits<float>::max();
        }
        return std::strtof(text.c_str() + digits, nullptr);
    };
    ItemCellButton* cheapest = nullptr;
    for (ItemCellButton* cell : view->GetComponentsInChildren<ItemCellButton>()) {
        if (!cell->gameObject()->activeInHierarchy() || !cell->active || cell->selected ||
            !cell->inDiscardMode) {
            continue;
        }
        if (cheapest == nullptr || price(*cell) < price(*cheapest)) {
            cheapest = cell;
        }
    }
    if (cheapest == nullptr) {
        return false;
    }
    ClickAt(*cheapest->gameObject());
    return true;
}

bool AutoplayDriver::VisitSettingsOnce() {
    if (!visitSettings || _settingsVisited) {
        return false;
    }
    if (!_settingsOpened) {
        if (FindWidget<engine::Button>(WidgetNames::JoinButton) == nullptr) {
            return false; // not in the lobby yet
        }
        _settingsOpened = Press(WidgetNames::SettingsButton);
        return _settingsOpened;
    }
    _settingsVisited = Press(WidgetNames::SettingsCloseButton);
    return _settingsVisited;
}

bool AutoplayDriver::Press(const char* buttonName) {
    engine::Button* button = FindWidget<engine::Button>(buttonName);
    if (button == nullptr) {
        return false;
    }
    ClickAt(*button->gameObject());
    return true;
}

bool AutoplayDriver::TypeNickname() {
    engine::InputField* field = FindWidget<engine::InputField>(WidgetNames::NicknameInput);
    if (field == nullptr) {
        return false;
    }
    if (field->text() == nickname) {
        return Press(WidgetNames::ConfirmNicknameButton);
    }
    if (!field->isFocused()) {
        ClickAt(*field->gameObject());
        return true;
    }
    // Clear what is there, then type the nickname.
    platform::InputEvent backspace;
    backspace.kind = platform::InputEvent::Kind::KeyDown;
    backspace.key = platform::KeyBackspace;
    for (std::size_t i = 0; i < field->text().size(); ++i) {
        engine::Input::Inject(backspace);
    }
    platform::InputEvent typed;
    typed.kind = platform::InputEvent::Kind::TextInput;
    typed.text = nickname;
    engine::Input::Inject(typed);
    return true;
}

void AutoplayDriver::ClickAt(const engine::GameObject& object) {
    const engine::Rect rect = object.WorldRect();
    engine::Input::InjectClick({rect.x + rect.w / 2.0f, rect.y + rect.h / 2.0f});
}

} // namespace Korvadel
