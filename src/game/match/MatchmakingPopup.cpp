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
    if (roomReference == nullptr || roomReference->room == nullptr) {
        return;
    }
    auto& players = roomReference->room->State().players;
    _playersSubscription =
        players.OnAdd.Subscribe([this](const std::string&, PlayerState& added) { OnAddPlayers(added); });

    const std::string_view ownId = roomReference->ClientId();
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
            ++opponent;
        }
    }
    if (animator != nullptr && opponent >= 1) {
        animator->SetTrigger("SecondPlayer");
    }
    if (animator != nullptr && opponent >= 2) {
        animator->SetTrigger("ThirdPlayer");
    }
}

void MatchmakingPopup::OnAddPlayers(PlayerState& added) {
    if (roomReference == nullptr || roomReference->room == nullptr) {
        return;
    }
    const auto& players = roomReference->room->State().players;
    engine::Log::Info("Connected Players: %{0}", players.Count());
    // The row is the added player's place among the opponents, in map order. (Counting the players
    // instead would fill the same row twice when two players arrive in one state update, since the
    // notifications come once the whole update is applied.)
    const std::string_view ownId = roomReference->ClientId();
    std::size_t opponent = 0;
    for (std::size_t i = 0; i < players.Count(); ++i) {
        const PlayerState* record = players.At(i);
        if (record == &added) {
            break;
        }
        opponent += record->clientId == ownId ? 0 : 1;
    }
    if (added.clientId == ownId || opponent >= 2) {
        return;
    }
    PlayJoinSound();
    if (animator != nullptr) {
        animator->SetTrigger(opponent == 0 ? "SecondPlayer" : "ThirdPlayer");
    }
    if (opponent < remotePlayersElements.size() && remotePlayersElements[opponent] != nullptr) {
        remotePlayersElements[opponent]->Setup(added, 1);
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
    engine::Destroy(gameObject(), destroyDelay);
}

void MatchmakingPopup::OnDestroy() {
    _playersSubscription.Unsubscribe();
}

} // namespace Korvadel::Networking
