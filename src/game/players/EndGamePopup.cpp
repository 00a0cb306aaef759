// EndGamePopup: the final ranking and the winner's result screen.
#include "game/players/EndGamePopup.h"

#include "game/protocol/GameRoom.h"
#include "game/protocol/RoomReference.h"

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "game/players/PlayerInfoUIElement.h"
#include "game/players/Ranking.h"

namespace Korvadel {

// Plays the popup's opening, fills the ranking rows by money and runs the timed touch sequence.
// The sequence is started before the room is checked, so it also runs without a room, but then it
// has no winner step.
void EndGamePopup::Start() {
    animator = GetComponent<engine::Animator>();
    if (animator != nullptr) {
        animator->SetTrigger("Show");
    }
    StartCoroutine(SetupWinner());
    if (roomReference == nullptr || roomReference->room == nullptr) {
        return;
    }
    std::vector<PlayerState*> ranking = Ranking::ByMoneyHighestFirst(roomReference->room->State().players);
    // The rank comes from the index, so an unset row leaves a gap without shifting the others: the
    // third player still gets rank 3.
    for (std::size_t i = 0; i < ranking.size() && i < playerInfos.size(); ++i) {
        if (playerInfos[i] != nullptr) {
            playerInfos[i]->Setup(*ranking[i], static_cast<std::int32_t>(i + 1));
        }
    }
}

engine::Coroutine EndGamePopup::SetupWinner() {
    co_await engine::WaitForSeconds{0.5f};
    co_await WaitForTouch();
    // WaitForTouch ends at once while a finger is down, so this pause gives the first touch time
    // to lift before the winner's second wait.
    co_await engine::WaitForSeconds{0.5f};
    const bool won = roomReference != nullptr && roomReference->room != nullptr &&
                     roomReference->room->State().game.winner == roomReference->room->ClientId();
    if (won) {
        if (animator != nullptr) {
            animator->SetTrigger("Result");
        }
        co_await WaitForTouch();
    }
    co_await engine::NextFrame{};
}

engine::Coroutine EndGamePopup::WaitForTouch() {
    while (engine::Input::touchCount() == 0 && !engine::Input::GetMouseButtonDown(0)) {
        co_await engine::NextFrame{};
    }
}

} // namespace Korvadel
