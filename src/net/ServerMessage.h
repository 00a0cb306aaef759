// One message read from a server frame (or from the two frames of a two-frame message).
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace net {

struct ServerMessage {
    enum class Kind {
        None,           // a code frame: its payload is the next frame
        UserId,         // text = the id
        JoinReply,      // requestId, roomId, processId (empty from servers that send none)
        JoinRoom,       // text = session id, serializerId, payload = schema handshake (may be empty)
        JoinError,      // text = message
        LeaveRoom,      // the server asks the client to leave
        RoomData,       // payload = one MessagePack value
        RoomState,      // payload = full schema state
        RoomStatePatch, // payload = schema patch
        RoomList,       // payload = MessagePack [requestId, [room...]]
        Error,          // text = what was wrong with the frame
    };

    Kind kind = Kind::None;
    std::string text;
    int requestId = 0;
    std::string roomId;
    std::string processId;
    std::string serializerId;
    std::span<const std::uint8_t> payload; // points into the frame that was parsed
};

} // namespace net
