// ReplayHandler: the lobby's connection handler when the run replays a record: it plays the recorded
// socket events at their recorded times into the same network events NetworkHandler raises, and turns
// the recorded join into a ReplayRoom behind the room reference.
#pragma once

#include "engine/Component.h"
#include "game/protocol/NetworkEvent.h"
#include "game/protocol/RoomReference.h"
#include "net/FrameParser.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace net {
struct RecordedEvent;
}

namespace Korvadel::Replay {

class ReplayRoom;
class ReplaySession;

// One lives at a time, kept across scene loads, like NetworkHandler; each one plays one recorded
// connection (the recorded client made a new one in each new lobby): a second matchmaking open waits
// for the next lobby's handler. When the game does not come back to the lobby by itself where the
// recorded client did (it had pressed "Try again"), the handler loads the lobby once the next
// connection is overdue by ReloadGrace seconds. A skip to the next turn ends with the event that
// brings that turn's decision phase, and the clock is set back to that event's time.
//
// Raises (sender: this handler or the ReplayRoom; arguments as NetworkHandler's): onClientOpen,
// onClientClose (int), onClientError (std::string), onRoomReadyToConnect, onRoomJoin, onRoomError
// (std::string), onRoomLeave (net::LeaveInfo), onRoomMessage (net::Value), onRoomStateChange
// (RoomStateChangeArgs).
class ReplayHandler : public engine::Component {
public:
    static constexpr double ReloadGrace = 1.0;

    ReplayHandler();
    ~ReplayHandler() override;

    ReplaySession* session = nullptr;
    Scripts::Networking::RoomReference* RoomReference = nullptr;
    engine::GameObject* lobbyUi = nullptr; // hidden at the recorded join, as the press hid it
    Scripts::NotificationSystem::NetworkEvent* onClientOpen = nullptr;
    Scripts::NotificationSystem::NetworkEvent* onClientClose = nullptr;
    Scripts::NotificationSystem::NetworkEvent* onClientError = nullptr;
    Scripts::NotificationSystem::NetworkEvent* onRoomReadyToConnect = nullptr;
    Scripts::NotificationSystem::NetworkEvent* onRoomJoin = nullptr;
    Scripts::NotificationSystem::NetworkEvent* onRoomError = nullptr;
    Scripts::NotificationSystem::NetworkEvent* onRoomLeave = nullptr;
    Scripts::NotificationSystem::NetworkEvent* onRoomMessage = nullptr;
    Scripts::NotificationSystem::NetworkEvent* onRoomStateChange = nullptr;

    ReplayRoom* room() const { return _room; }

protected:
    void Awake() override;
    void Update(float dt) override;
    void OnDestroy() override;

private:
    // Plays one event; false when the playback must stop at it (the session says why).
    bool Play(const net::RecordedEvent& recorded);
    bool PlayMatchmakingFrame(const net::RecordedEvent& recorded);
    bool PlayRoomEvent(const net::RecordedEvent& recorded);
    // A skip to the next turn has just played that turn's decision phase.
    bool SkipReachedItsTurn() const;
    void Raise(Scripts::NotificationSystem::NetworkEvent* channel,
               const Scripts::NotificationSystem::NetworkSender& sender,
               const Scripts::NotificationSystem::NetworkArgs& args);

    net::FrameParser _matchmakingParser;
    std::string _userId; // assigned on the recorded matchmaking socket
    std::vector<std::unique_ptr<ReplayRoom>> _rooms;
    ReplayRoom* _room = nullptr; // the room of the last recorded join, until its socket closed
    bool _connected = false;     // this handler played its connection's open
    bool _reloadAsked = false;
};

} // namespace Korvadel::Replay
