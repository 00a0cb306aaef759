// EndGamePopup: the final ranking and every player's result screen.
#include "game/players/EndGamePopup.h"

#include "game/protocol/GameRoom.h"
#include "game/protocol/RoomReference.h"

#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Label.h"
#include "game/match/MatchRecap.h"
#include "game/players/PlayerInfoUIElement.h"
#include "game/players/Ranking.h"
#include "game/profile/MoneyText.h"

#include <fmt/format.h>

namespace Korvadel {

namespace {

// Shows the final ranking and then the local player's own result. Start fills the ranking rows and
// the result's parts and starts SetupWinner, which paces the popup with waits and animator
// triggers. OutcomeOf works out place and tie from a plain list of money and serves both the rows
// and the result. The buttons only set flags: SetupWinner polls _chosen each frame, and PlayAgain
// tells the caller which way the choice went.
std::string Ordinal(std::int32_t place) {
    // 11, 12 and 13 take "th" in spite of their last digit, so the last two digits are tested
    // first: 112 gives "112th", while 122 gives "122nd".
    const std::int32_t tens = place % 100;
    const char* suffix = (tens >= 11 && tens <= 13) ? "th"
                         : place % 10 == 1          ? "st"
                         : place % 10 == 2          ? "nd"
                         : place % 10 == 3          ? "rd"
                                                    : "th";
    return fmt::format("{0}{1}", place, suffix);
}

} // namespace

EndGamePopup::Outcome EndGamePopup::OutcomeOf(const std::vector<std::int32_t>& money, std::size_t player) {
    Outcome outcome;
    outcome.players = static_cast<std::int32_t>(money.size());
    // An index outside the list gives place 0, no tie and a neutral title.
    if (player >= money.size()) {
        outcome.title = "MATCH OVER";
        return outcome;
    }
    // The place is one more than the number of players with strictly more money, so a tie uses up
    // the places after it: 500, 300, 300, 100 gives places 1, 2, 2, 4, with the middle two tied.
    // The list needs no sorting.
    std::int32_t above = 0;
    std::int32_t equal = 0;
    for (std::size_t i = 0; i < money.size(); ++i) {
        if (money[i] > money[player]) {
            ++above;
        } else if (i != player && money[i] == money[player]) {
            ++equal;
        }
    }
    outcome.place = above + 1;
    outcome.tied = equal > 0;
    if (outcome.place == 1) {
        outcome.title = outcome.tied ? "IT'S A TIE!" : "YOU WIN!";
    } else {
        std::string place = Ordinal(outcome.place);
        for (char& c : place) {
            // "2nd" becomes "2ND". The cast to unsigned char is needed because toupper is
            // undefined for negative values other than EOF.
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        outcome.title = place + (outcome.tied ? " PLACE, TIED" : " PLACE");
    }
    return outcome;
}

void EndGamePopup::Start() {
    animator = GetComponent<engine::Animator>();
    if (animator != nullptr) {
        animator->SetTrigger("Show");
    }
    if (recap == nullptr) {
        recap = engine::FindObjectOfType<MatchRecap>();
    }
    if (playAgainButton != nullptr) {
        playAgainButton->onClick.AddListener([this] {
            _playAgain = true;
            _chosen = true;
        });
    }
    if (lobbyButton != nullptr) {
        lobbyButton->onClick.AddListener([this] { _chosen = true; });
    }
    StartCoroutine(SetupWinner());
    // Without a room the buttons and the timed sequence still work; only the rows and the result
    // stay unfilled.
    if (roomReference == nullptr || roomReference->room == nullptr) {
        return;
    }
    const auto& players = roomReference->room->State().players;
    std::vector<PlayerState*> ranking = Ranking::ByMoneyHighestFirst(players);
    std::vector<std::int32_t> money;
    money.reserve(ranking.size());
    for (const PlayerState* player : ranking) {
        money.push_back(player->money);
    }
    // `money` was built in ranking order, so index i means the same player in both lists. Players
    // beyond the last row are left out.
    for (std::size_t i = 0; i < ranking.size() && i < playerInfos.size(); ++i) {
        if (playerInfos[i] != nullptr) {
            // Equal money, equal place: a three-way tie reads #1 three times.
            playerInfos[i]->Setup(*ranking[i], OutcomeOf(money, i).place);
        }
    }
    FillResult();
}

// Collects the money in map order, unlike Start. OutcomeOf counts instead of relying on order, so
// the place agrees with the ranking row.
void EndGamePopup::FillResult() {
    const PlayerState* local = roomReference != nullptr ? roomReference->GetLocalPlayer() : nullptr;
    if (local == nullptr) {
        return;
    }
    const auto& players = roomReference->room->State().players;
    std::vector<std::int32_t> money;
    money.reserve(players.Count());
    std::size_t self = 0;
    for (std::size_t i = 0; i < players.Count(); ++i) {
        // Matched by address, so this relies on GetLocalPlayer returning the very object held in
        // the players map.
        if (players.At(i) == local) {
            self = money.size();
        }
        money.push_back(players.At(i)->money);
    }
    const Outcome outcome = OutcomeOf(money, self);
    if (resultTitle != nullptr) {
        resultTitle->text = outcome.title;
    }
    if (resultPlace != nullptr) {
        // A shared second place among four players reads "2nd (tied) of 4", followed by the money.
        resultPlace->text =
            fmt::format("{0}{1} of {2}  -  {3}", Ordinal(outcome.place), outcome.tied ? " (tied)" : "",
                        outcome.players, MoneyText::Format(local->money));
    }
    if (resultRecap != nullptr) {
        // With no recap both figures are 0 and the line reads "Nothing sold  -  no lot won".
        const std::int32_t sale = recap != nullptr ? recap->BestSale() : 0;
        const std::int32_t lots = recap != nullptr ? recap->LotsWon() : 0;
        resultRecap->text = fmt::format(
            "{0}  -  {1}", sale > 0 ? "Best sale " + MoneyText::Format(sale) : std::string("Nothing sold"),
            lots == 0   ? std::string("no lot won")
            : lots == 1 ? std::string("1 lot won")
                        : fmt::format("{0} lots won", lots));
    }
    // A shared first place does not celebrate: it gets the badge with "#1" under the tie title.
    // Where both objects are set, exactly one of them is active.
    const bool celebrating = outcome.place == 1 && !outcome.tied;
    if (celebration != nullptr) {
        celebration->SetActive(celebrating);
    }
    if (placeBadge != nullptr) {
        placeBadge->SetActive(!celebrating);
        if (auto* label = placeBadge->GetComponentInChildren<engine::Label>(true)) {
            label->text = fmt::format("#{0}", outcome.place);
        }
    }
}

engine::Coroutine EndGamePopup::SetupWinner() {
    co_await engine::WaitForSeconds{0.5f};
    co_await WaitForTouch();
    co_await engine::WaitForSeconds{0.5f};
    if (animator != nullptr) {
        animator->SetTrigger("Result");
    }
    if (playAgainButton != nullptr || lobbyButton != nullptr) {
        // _chosen is not reset anywhere, so a button pressed during the earlier waits ends this
        // loop at once.
        while (!_chosen) {
            co_await engine::NextFrame{};
        }
    } else {
        co_await WaitForTouch();
    }
    co_await engine::NextFrame{};
}

engine::Coroutine EndGamePopup::WaitForTouch() {
    // Tested before the first wait, so a finger already on the screen ends the wait without a
    // frame passing.
    while (engine::Input::touchCount() == 0 && !engine::Input::GetMouseButtonDown(0)) {
        co_await engine::NextFrame{};
    }
}

} // namespace Korvadel
