// TurnRankingController: building the ranking from the room's players.
#include "game/players/TurnRankingController.h"

#include "game/protocol/GameRoom.h"
#include "game/protocol/RoomReference.h"

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "game/players/CarTurnRankingIndicator.h"
#include "game/players/TurnDoings.h"
#include "game/protocol/PlayerState.h"

#include <algorithm>

namespace Korvadel {

// Builds the money ranking from the room's players and hands one entry to each cell when the panel
// is enabled. OnEnable collects the records in map order, Rank copies them into PlayerInfos, sorts
// them and numbers them, and PopulateCell receives the results. The text for each player comes
// from TurnDoings when it has words, with GetLocalizationString as the fallback.
std::string TurnRankingController::GetLocalizationString(const PlayerState& player) {
    const std::string& place = player.lastPlace;
    // The names the map gives the places.
    if (place == "GAS_STATION") {
        return "GAS STATION";
    }
    if (place == "DUMPSTER") {
        return "DUMPSTER";
    }
    if (place == "BUYER") {
        return "BUYERS";
    }
    if (place == "SPECIALIST") {
        return "SPECIALIST";
    }
    if (place == "AUCTION") {
        return "AUCTION";
    }
    return place;
}

// Null entries are dropped before numbering, so they leave no gap in the positions. Without
// doings, the text is the last place for everyone.
std::vector<PlayerInfos> TurnRankingController::Rank(const std::vector<const PlayerState*>& playersInMapOrder,
                                                     const TurnDoings* doings) {
    std::vector<PlayerInfos> infos;
    infos.reserve(playersInMapOrder.size());
    for (const PlayerState* player : playersInMapOrder) {
        if (player == nullptr) {
            continue;
        }
        infos.push_back(
            {.name = player->name,
             .money = player->money,
             .avatar = player->avatar,
             .lastLocalization = doings != nullptr
                                     ? doings->WordsFor(player->id).value_or(GetLocalizationString(*player))
                                     : GetLocalizationString(*player),
             .gas = player->gas,
             .hasBlock = player->lockTokens > 0});
    }
    // The comparison must stay strict: with >= equal amounts would each come before the other,
    // which the sort does not allow. Money of 300, 500, 300 gives 500 place 1, and the two 300s
    // places 2 and 3 in map order.
    std::stable_sort(infos.begin(), infos.end(),
                     [](const PlayerInfos& a, const PlayerInfos& b) { return a.money > b.money; });
    for (std::size_t i = 0; i < infos.size(); ++i) {
        infos[i].position = static_cast<std::int32_t>(i + 1);
    }
    return infos;
}

void TurnRankingController::OnEnable() {
    animator = GetComponent<engine::Animator>();
    if (animator != nullptr) {
        animator->SetTrigger("Show");
    }
    if (roomRef == nullptr || roomRef->room == nullptr) {
        engine::Log::Error("TurnRankingController: no room to rank");
        return;
    }
    const auto& players = roomRef->room->State().players;
    std::vector<const PlayerState*> inMapOrder;
    for (std::size_t i = 0; i < players.Count(); ++i) {
        inMapOrder.push_back(players.At(i));
    }
    // The search runs only while the pointer is null, so a reference set beforehand is kept. If
    // none is found, Rank falls back to the last places.
    if (turnDoings == nullptr) {
        turnDoings = engine::FindObjectOfType<TurnDoings>();
    }
    const std::vector<PlayerInfos> ranking = Rank(inMapOrder, turnDoings);
    for (std::size_t i = 0; i < ranking.size(); ++i) {
        if (i >= ListCarTurnRankingIndicator.size()) {
            engine::Log::Error("TurnRankingController: no cell for \"{0}\" at #{1}", ranking[i].name,
                               ranking[i].position);
            continue;
        }
        // A null cell is skipped without a log, and its player is not shifted to the next one:
        // cell i belongs to position i + 1.
        if (ListCarTurnRankingIndicator[i] != nullptr) {
            ListCarTurnRankingIndicator[i]->PopulateCell(ranking[i]);
        }
    }
}

} // namespace Korvadel
