// EndGamePopup: the final ranking by money, then every player's result screen: the placement (a tie
// says so), the money, a short recap of the match, the winner's celebration, and the choice between
// another match and the lobby.
#pragma once

#include "engine/Component.h"
#include "engine/Coroutine.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Korvadel::Scripts::Networking {
struct RoomReference;
} // namespace Korvadel::Scripts::Networking

namespace engine {
class Animator;
class Button;
class GameObject;
class Label;
} // namespace engine

class PlayerState;

namespace Korvadel {

class MatchRecap;
class PlayerInfoUIElement;

class EndGamePopup : public engine::Component {
public:
    // How the match ended for one player, from the money of all.
    struct Outcome {
        std::int32_t place = 0; // 1-based; players with equal money share a place
        bool tied = false;      // another player has the same money at that place
        std::int32_t players = 0;
        std::string title; // "YOU WIN!", "IT'S A TIE!", "2ND PLACE", ...
    };
    static Outcome OutcomeOf(const std::vector<std::int32_t>& money, std::size_t player);

    std::vector<PlayerInfoUIElement*> playerInfos; // ranking rows, top first; one per player at least
    Scripts::Networking::RoomReference* roomReference = nullptr;
    MatchRecap* recap = nullptr;          // optional: the best sale and the lots won
    engine::Animator* animator = nullptr; // looked up on the popup's object at start
    // The result screen's parts, all optional.
    engine::Label* resultTitle = nullptr;
    engine::Label* resultPlace = nullptr;      // "1st of 3  -  $1250"
    engine::Label* resultRecap = nullptr;      // "Best sale $210.50  -  1 lot won"
    engine::GameObject* celebration = nullptr; // the trophy and the confetti: the sole winner's
    engine::GameObject* placeBadge = nullptr;  // the place, big, for everyone else; its first label
    engine::Button* playAgainButton = nullptr;
    engine::Button* lobbyButton = nullptr;

    // Waits 0.5 s, then a touch, then 0.5 s; then the result screen ("Result") until the player presses
    // Play again or Lobby (a touch anywhere where the popup has neither); ends one frame later. The game
    // controller awaits it before closing the popup.
    engine::Coroutine SetupWinner();
    // Ends in the first frame (this one included) with a finger on the screen or the primary button
    // pressed.
    static engine::Coroutine WaitForTouch();
    // The player chose another match.
    bool PlayAgain() const { return _playAgain; }

protected:
    void Start() override;

private:
    void FillResult();

    bool _chosen = false;
    bool _playAgain = false;
};

} // namespace Korvadel
