// MatchmakingPopup: the players gathering before the match.
#include "game/match/MatchmakingPopup.h"

#include "game/protocol/GameRoom.h"
#include "game/protocol/RoomReference.h"

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "game/players/PlayerInfoUIElement.h"
#include "game/profile/SoundReference.h"
#include "game/protocol/GameEventListener.h"

namespace Korvadel::Networking {

namespace {
// Indexed by an opponent's place in map order: 0 gives "SecondPlayer", 1 gives "ThirdPlayer". The
// array's size is also the limit on the opponents that OnAddPlayers and Start announce.
constexpr const char* RowTriggers[] = {"SecondPlayer", "ThirdPlayer"};
} // namespace

void MatchmakingPopup::Start() {
    // Must be set before the PlayJoinSound call below, which reads it; OnAddPlayers relies on the
    // same value later.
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
    // Done before the room check, so the rows show as waiting even when there is no room to read
    // players from.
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
    // Counts opponents only, so the local player's position in the map leaves no gap. With the map
    // holding A, the local player and B, A gets row 0 and B gets row 1.
    std::size_t opponent = 0;
    for (std::size_t i = 0; i < players.Count(); ++i) {
        PlayerState* record = players.At(i);
        if (record->clientId == ownId) {
            if (localPlayerElement != nullptr) {
                localPlayerElement->Setup(*record, 1);
            }
        } else {
            if (opponent < remotePlayersElements.size() && remotePlayersElements[opponent] != nullptr) {
                remotePlayersElements[opponent]->Setup(*record, 1);
            }
            // Advances even when the row is null or past the end of the list, so one missing row
            // does not shift the opponents after it.
            ++opponent;
        }
    }
    // Fires one trigger per opponent already present, capped by the array: one opponent fires
    // "SecondPlayer" alone, three still fire just the two.
    for (std::size_t row = 0; row < opponent && row < std::size(RowTriggers); ++row) {
        if (animator != nullptr) {
            animator->SetTrigger(RowTriggers[row]);
        }
    }
}

// Reads roomReference and its room without checking them, so the caller must have done so, as
// OnAddPlayers does.
int MatchmakingPopup::OpponentIndexOf(const PlayerState& player) const {
    const std::string_view ownId = roomReference->ClientId();
    if (player.clientId == ownId) {
        return -1;
    }
    const auto& players = roomReference->room->State().players;
    int opponent = 0;
    for (std::size_t i = 0; i < players.Count(); ++i) {
        const PlayerState* record = players.At(i);
        // Compares addresses, so the argument has to be the map's own record. A copy would match
        // nothing, and the result would be the total number of opponents.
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
    // Filters out the local player (-1) and any opponent past the second (2 or more), for whom
    // there is no sound, trigger or row.
    if (opponent < 0 || opponent >= static_cast<int>(std::size(RowTriggers))) {
        return;
    }
    PlayJoinSound();
    if (animator != nullptr) {
        animator->SetTrigger(RowTriggers[opponent]);
    }
    const auto row = static_cast<std::size_t>(opponent);
    if (row < remotePlayersElements.size() && remotePlayersElements[row] != nullptr) {
        remotePlayersElements[row]->Setup(added, 1);
    }
}

void MatchmakingPopup::OnRemovePlayers(const PlayerState& removed) {
    if (roomReference == nullptr || roomReference->room == nullptr) {
        return;
    }
    const auto& players = roomReference->room->State().players;
    const std::string_view ownId = roomReference->ClientId();
    std::size_t opponent = 0;
    for (std::size_t i = 0; i < players.Count(); ++i) {
        PlayerState* record = players.At(i);
        // Skipping the removed record by address gives the same rows whether or not the map still
        // holds it at the time of the notification.
        if (record == &removed || record->clientId == ownId) {
            continue;
        }
        // Every remaining opponent is set up again from row 0. If A and B were shown and A leaves,
        // B goes into row 0 and the loop below clears row 1.
        if (opponent < remotePlayersElements.size() && remotePlayersElements[opponent] != nullptr) {
            remotePlayersElements[opponent]->Setup(*record, 1);
        }
        ++opponent;
    }
    // Starts at the first row the loop above did not refill; with no opponents left, that is every
    // row.
    for (std::size_t row = opponent; row < remotePlayersElements.size(); ++row) {
        if (remotePlayersElements[row] != nullptr) {
            remotePlayersElements[row]->Clear();
        }
    }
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
    // The delay leaves the "Exit" animation time to be seen before the object is removed.
    engine::Destroy(gameObject(), destroyDelay);
}

void MatchmakingPopup::OnDestroy() {
    // Both callbacks capture this popup, and the players map belongs to the room, not to the
    // popup. A subscription left in place could call into a destroyed object.
    _playersSubscription.Unsubscribe();
    _removalSubscription.Unsubscribe();
}

} // namespace Korvadel::Networking
