// LocationButton: one destination of the city map: works out what the trip costs the local player in
// gas, shows it on the place's badges, enables itself, and hands a valid press to the game controller;
// a refused press floats the refusal message up and fades it.
#pragma once

#include "engine/Component.h"
#include "engine/Event.h"
#include "net/schema/Record.h"
#include "net/schema/Signal.h"

#include <cstdint>
#include <string>
#include <string_view>

class PlayerState;

namespace Korvadel::Scripts::Networking {
struct RoomReference;
} // namespace Korvadel::Scripts::Networking

namespace engine {
class Button;
class GameObject;
class Label;
} // namespace engine

namespace Korvadel {

class GameController;

// Lifecycle: Start listens to actionButton, subscribes to the match state (when a room is joined),
// caches the local player's record and runs UpdateButtonState once. After that the button refreshes
// only when a decision phase begins; between those moments its flag and badges keep their values
// even if gas changes. The subscription ends with the button (OnDestroy).
class LocationButton : public engine::Component {
public:
    static constexpr std::string_view DecisionState = "DECISION";
    // The refusal words of a press that can no longer reach the server in time, and of a command the
    // server did not take.
    static constexpr const char* TooLateText = "TOO LATE";
    static constexpr const char* NotTakenText = "NOT ACCEPTED";

    engine::Button* actionButton = nullptr;
    Scripts::Networking::RoomReference* roomReference = nullptr;
    GameController* gameController = nullptr;
    std::string location;      // "DUMPSTER", ...: the server's lastPlace value and the travel command
    std::int32_t goCost = 0;   // gas to come here from another place
    std::int32_t stayCost = 0; // gas when already here
    engine::Label* notEnoighGasFeedback = nullptr; // the refusal message; hidden while idle
    // How far the refusal message floats, in local units (the layout is y down: negative is up).
    float notEnoughtGasFeedbackTranslation = 2.0f;
    engine::Label* gasCostText = nullptr;   // the cost number
    engine::GameObject* gasCost = nullptr;  // optional: the gas-cost badge
    engine::GameObject* freeCost = nullptr; // optional: the free-travel badge
    engine::Event<> afterUpdateButtonState; // raised at the end of every UpdateButtonState

    bool additionalCondition = true; // a companion may clear it to refuse presses
    bool animating = false;          // the refusal animation runs

    // The gas this destination costs the local player now (0 without a local player).
    std::int32_t GetCurrentCost() const;
    bool HasGasToLocation() const;
    bool CanGoToLocation() const;
    void UpdateButtonState();
    void OnPress();
    void NoGasFeedback();
    // Floats `words` up in place of the refusal message ("TOO LATE", "NOT ACCEPTED"); the message's own
    // text comes back once the animation is over. Nothing while the message already floats.
    void ShowRefusal(const std::string& words);
    // The active place of the scene for `location` ("DUMPSTER", ...), or null.
    static LocationButton* Find(std::string_view location);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void OnMatchStateChanged(net::schema::ChangeList changes);
    std::string_view TurnState() const;

    PlayerState* _playerState = nullptr;
    std::string _restoreText; // the message's own text while ShowRefusal's words float
    std::string _shownWords;  // those words
    bool _restore = false;
    net::schema::Subscription _matchSubscription;
};

} // namespace Korvadel
