// How a room was left, as Room::OnLeave reports it.
#pragma once

namespace net {

struct LeaveInfo {
    int code = 0;           // close code of the room socket; 0 when no socket had been opened
    bool consented = false; // the client asked to leave with consent (Leave(true))
};

} // namespace net
