// GameAssets: the shared assets of the game (what an editor keeps as asset files): the room reference,
// the network settings, the catalogues, the sound table and the event channels. One instance outlives every
// scene.
#pragma once

#include "game/destinations/BuyerCharactersConfig.h"
#include "game/match/LobbyNotice.h"
#include "game/profile/ArtworkReference.h"
#include "game/profile/AvatarList.h"
#include "game/profile/CharacterList.h"
#include "game/profile/SoundReference.h"
#include "game/protocol/GameEvent.h"
#include "game/protocol/NetworkEvent.h"
#include "game/protocol/NetworkInfo.h"
#include "game/protocol/RoomReference.h"
#include "game/survey/SurveyController.h"

#include <functional>
#include <string>

namespace analytics {
class AnalyticsClient;
}
namespace net {
class TrafficWriter;
}
namespace Korvadel::Replay {
class ReplayRunner;
class ReplaySession;
} // namespace Korvadel::Replay
#include "game/scenes/GameArtwork.h"

namespace Korvadel {

struct GameAssets {
    Scripts::Networking::RoomReference roomReference;
    Scripts::Networking::NetworkInfo networkInfo;
    Lobby::AvatarList avatarList = Lobby::AvatarList::Default();
    Lobby::CharacterList characterList = Lobby::CharacterList::Default();
    SoundReference soundReference; // every sound key of the game, and the live sound player
    std::string surveyUrl = SurveyController::DefaultSurveyUrl; // the survey the lobby offers
    LobbyNotice lobbyNotice; // why the last room was lost, for the next lobby to tell
    analytics::AnalyticsClient* analyticsClient = nullptr; // owned by the game session
    ArtworkReference artworkReference = DefaultArtwork();
    BuyerCharactersConfig buyerCharactersConfig = DefaultBuyerCharacters();
    // --record: every socket event of every connection goes here (owned by the game session).
    net::TrafficWriter* trafficRecord = nullptr;
    // --replay: the record being played, in place of a server, and its run-wide controls.
    Replay::ReplaySession* replay = nullptr;
    Replay::ReplayRunner* replayRunner = nullptr;
    // Watching a running match from the lobby (set by the game session): watch the room of this id.
    std::function<void(const std::string& roomId)> startWatching;

    // The connection handler's callbacks.
    Scripts::NotificationSystem::NetworkEvent onClientOpen{"onClientOpen"};
    Scripts::NotificationSystem::NetworkEvent onClientClose{"onClientClose"};
    Scripts::NotificationSystem::NetworkEvent onClientError{"onClientError"};
    Scripts::NotificationSystem::NetworkEvent onRoomReadyToConnect{"onRoomReadyToConnect"};
    Scripts::NotificationSystem::NetworkEvent onRoomJoin{"onRoomJoin"};
    Scripts::NotificationSystem::NetworkEvent onRoomError{"onRoomError"};
    Scripts::NotificationSystem::NetworkEvent onRoomLeave{"onRoomLeave"};
    Scripts::NotificationSystem::NetworkEvent onRoomMessage{"onRoomMessage"};
    Scripts::NotificationSystem::NetworkEvent onRoomStateChange{"onRoomStateChange"};
    Scripts::NotificationSystem::NetworkEvent onRoomRejoin{"onRoomRejoin"};

    // The room connection states.
    Scripts::NotificationSystem::GameEvent enterOutState{"enterOutState"};
    Scripts::NotificationSystem::GameEvent enterLoadingState{"enterLoadingState"};
    Scripts::NotificationSystem::GameEvent enterWaitingState{"enterWaitingState"};
    Scripts::NotificationSystem::GameEvent enterEndedState{"enterEndedState"};
    Scripts::NotificationSystem::GameEvent enterDisconnected{"enterDisconnected"};
    Scripts::NotificationSystem::GameEvent enterPlayingState{"enterPlayingState"};
};

} // namespace Korvadel
