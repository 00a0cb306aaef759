// The first byte of every server frame and of client requests in the room protocol.
#pragma once

#include <cstdint>

namespace net {

enum class ProtocolCode : std::uint8_t {
    UserId = 1,          // matchmaking: the client id the server assigned
    JoinRequest = 9,     // matchmaking: ask for a seat / the seat granted
    JoinRoom = 10,       // room socket: session id, serializer, schema handshake
    JoinError = 11,      // either socket: a refused join
    LeaveRoom = 12,      // client asks to leave
    RoomData = 13,       // a room message (two frames from the server)
    RoomState = 14,      // the full state (two frames)
    RoomStatePatch = 15, // a state patch (two frames)
    RoomList = 20,       // matchmaking: available rooms (two frames)
};

// Close code a client sends to leave a room with consent.
constexpr std::uint16_t ConsentedLeaveCloseCode = 4000;

} // namespace net
