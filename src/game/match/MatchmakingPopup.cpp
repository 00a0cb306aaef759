// MatchmakingPopup: the players gathering before the match.
#include "game/match/MatchmakingPopup.h"

#include "game/protocol/GameRoom.h"
#include "game/protocol/RoomReference.h"

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "game/players/PlayerInfoUIElement.h"
#include "game/profile/SoundReference.h"
#include "game/protocol/GameEventListener.h"

#include <algorithm>
#include <fmt/format.h>

namespace Korvadel::Networking {

namespace {
// Shows who has taken a seat while the match gathers its players, and removes itself when play
// begins. Start fills the rows from the players already in the room and subscribes to additions
// and removals, which then keep the rows, the title and the hint up to date. A row belongs to a
// place among the opponents in map order, with the local player left out of the count; the table
// here gives the animation trigger for each such place. The playing event ends it all through
// OnEnterPlayingState.
constexpr const char* RowTriggers[] = {"SecondPlayer", "ThirdPlayer"};
} // namespace

void MatchmakingPopup::Start() {
    _playerJoinSoundString = "gameplay_earn_item";
    PlayJoinSound();
    animator = GetComponent<engine::Animator>();
    if (animator != nullptr) {
        animator->SetTrigger("Show");
    }
    if (enterPlayingEvent != nullptr) {
        // Made at run time on the popup's own object: it is on the channel while the popup is active
        // and leaves it when the popup goes away.
        _playingListener =
            gameObject()->AddComponent<Scripts::NotificationSystem::GameEventListener>(enterPlayingEvent);
        _playingListener->Response.AddListener([this] { OnEnterPlayingState(); });
    }
    // Done before the room check, so the rows show as waiting even when there is no room.
    for (PlayerInfoUIElement* row : remotePlayersElements) {
        if (row != nullptr) {
            row->Clear();
        }
    }
    if (roomReference == nullptr || roomReference->room == nullptr) {
        engine::Log::Error("MatchmakingPopup: no room to show");
        return;
    }
    auto& players = roomReference->room->State().players;
    _playersSubscription =
        players.OnAdd.Subscribe([this](const std::string&, PlayerState& added) { OnAddPlayers(added); });
    _removalSubscription = players.OnRemove.Subscribe(
        [this](const std::string&, PlayerState& removed) { OnRemovePlayers(removed); });

    const std::string_view ownId = roomReference->ClientId();
    std::size_t opponent = 0;
    // Places the players already present, counting opponents in the same map order as
    // OpponentIndexOf, so both agree on which row is whose.
    for (std::size_t i = 0; i < players.Count(); ++i) {
        PlayerState* record = players.At(i);
        if (record->clientId == ownId) {
            if (localPlayerElement != nullptr) {
                localPlayerElement->Setup(*record, 0);
            }
        } else {
            if (opponent < remotePlayersElements.size() && remotePlayersElements[opponent] != nullptr) {
                remotePlayersElements[opponent]->Setup(*record, 0);
            }
            // Counted even when the row is missing, so the next opponent still gets its own place.
            ++opponent;
        }
    }
    // One trigger for each opponent already here, bounded by the table: a third opponent has no
    // trigger.
    for (std::size_t row = 0; row < opponent && row < std::size(RowTriggers); ++row) {
        if (animator != nullptr) {
            animator->SetTrigger(RowTriggers[row]);
        }
    }
    ShowSeats(players.Count());
}

// Without a configured maximum the seats are the opponent rows plus the local player, so two rows
// make three seats. With three seats and two taken, one is missing and the hint uses its singular
// wording.
void MatchmakingPopup::ShowSeats(std::size_t taken) {
    const std::int32_t configured =
        roomReference != nullptr ? roomReference->ServerGameConfig.gameParameters.maxPlayers : 0;
    const std::size_t seats =
        configured > 0 ? static_cast<std::size_t>(configured) : remotePlayersElements.size() + 1;
    const bool full = taken >= seats;
    if (titleText != nullptr) {
        titleText->text = full ? "Every seat is taken" : "Waiting for players";
    }
    if (hintText != nullptr) {
        // The subtraction is unsigned: the min holds it at 0 when more are taken than there are
        // seats, where it would otherwise wrap to a huge number.
        const std::size_t missing = seats - std::min(taken, seats);
        hintText->text = full ? "The match is about to start"
                         : missing == 1
                             ? "One more seat to fill, then the match starts"
                             : fmt::format("{0} more seats to fill, then the match starts", missing);
    }
}

// Counts the opponents that stand before the record, which is recognised by its address. With A,
// the local player and B in that order, A gets 0 and B gets 1. A record that is not in the map
// gets the total number of opponents. The room must exist; callers check that first.
int MatchmakingPopup::OpponentIndexOf(const PlayerState& player) const {
    const std::string_view ownId = roomReference->ClientId();
    if (player.clientId == ownId) {
        return -1;
    }
    const auto& players = roomReference->room->State().players;
    int opponent = 0;
    for (std::size_t i = 0; i < players.Count(); ++i) {
        const PlayerState* record = players.At(i);
        if (record == &player) {
            return opponent;
        }
        opponent += record->clientId == ownId ? 0 : 1;
    }
    return opponent;
}

void MatchmakingPopup::OnAddPlayers(PlayerState& added) {
    if (roomReference == nullptr || roomReference->room == nullptr) {
        return;
    }
    const auto& players = roomReference->room->State().players;
    engine::Log::Info("Connected Players: %{0}", players.Count());
    // The row is the added player's place among the opponents in map order, not the count of players:
    // the notifications of one state update come once the whole update is applied, so two players
    // arriving together would both see the final count and fill the same row.
    const int opponent = OpponentIndexOf(added);
    // -1 is the local player, and an index of 2 or more has no trigger to bring a row in.
    if (opponent < 0 || opponent >= static_cast<int>(std::size(RowTriggers))) {
        return;
    }
    PlayJoinSound();
    if (animator != nullptr) {
        animator->SetTrigger(RowTriggers[opponent]);
    }
    const auto row = static_cast<std::size_t>(opponent);
    if (row < remotePlayersElements.size() && remotePlayersElements[row] != nullptr) {
        remotePlayersElements[row]->Setup(added, 0);
    }
    ShowSeats(players.Count());
}

// Sets the rows up again from the map instead of shifting them: when A leaves from A and B, B is
// set up in row 0 and row 1 is cleared.
void MatchmakingPopup::OnRemovePlayers(const PlayerState& removed) {
    if (roomReference == nullptr || roomReference->room == nullptr) {
        return;
    }
    const auto& players = roomReference->room->State().players;
    const std::string_view ownId = roomReference->ClientId();
    std::size_t opponent = 0;
    for (std::size_t i = 0; i < players.Count(); ++i) {
        PlayerState* record = players.At(i);
        // Skipping the record by address gives the same rows whether or not it has already left
        // the map.
        if (record == &removed || record->clientId == ownId) {
            continue;
        }
        if (opponent < remotePlayersElements.size() && remotePlayersElements[opponent] != nullptr) {
            remotePlayersElements[opponent]->Setup(*record, 0);
        }
        ++opponent;
    }
    // The opponents that remain end at this index, so the rows from here on have nobody to show.
    for (std::size_t row = opponent; row < remotePlayersElements.size(); ++row) {
        if (remotePlayersElements[row] != nullptr) {
            remotePlayersElements[row]->Clear();
        }
    }
    // The removed record may still be in the map while its removal is told.
    std::size_t taken = 0;
    for (std::size_t i = 0; i < players.Count(); ++i) {
        taken += players.At(i) != &removed ? 1 : 0;
    }
    ShowSeats(taken);
}

void MatchmakingPopup::PlayJoinSound() const {
    if (soundReference != nullptr) {
        soundReference->PlaySound(_playerJoinSoundString);
    }
}

void MatchmakingPopup::OnEnterPlayingState() {
    if (animator != nullptr) {
        animator->SetTrigger("Exit");
    }
    // The delay keeps the object alive after the trigger, so the exit animation has time to be
    // seen.
    engine::Destroy(gameObject(), destroyDelay);
}

void MatchmakingPopup::OnDestroy() {
    // Both handlers capture this and would call into a destroyed popup if a player came or went
    // later.
    _playersSubscription.Unsubscribe();
    _removalSubscription.Unsubscribe();
}

} // namespace Korvadel::Networking
