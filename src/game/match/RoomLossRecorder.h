// RoomLossRecorder: notes why a room was lost (a refused join, a room error, a leave the player did not
// ask for) in the lobby notice, so the lobby that comes next can say it.
#pragma once

#include "engine/Component.h"
#include "game/protocol/NetworkEvent.h"

namespace Korvadel {

struct LobbyNotice;

// Lives on a persistent object beside the room connection state machine; its two operations are the
// responses of network event listeners bound in the lobby scene.
class RoomLossRecorder : public engine::Component {
public:
    LobbyNotice* notice = nullptr;

    // Response to the room-error event (args: the error text). The first reason since the lobby last
    // showed a notice is kept; a close that follows an error adds nothing.
    void OnRoomError(const Scripts::NotificationSystem::NetworkArgs& args);
    // Response to the room-joined event: a new match, not ended yet.
    void OnRoomJoin();
    // Response to the Ended state: from here a room closed by the server is the match's normal end.
    void OnMatchEnded();
    // Response to the room-left event (args: net::LeaveInfo). A consented leave (the end of a match, or
    // the player quitting), or any leave once the match has ended, is no loss and clears the notice.
    void OnRoomLeave(const Scripts::NotificationSystem::NetworkArgs& args);

private:
    bool _matchEnded = false;
};

} // namespace Korvadel
