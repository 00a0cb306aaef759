// Reads server frames of one socket into messages, following the protocol's two-frame scheme.
#pragma once

#include "ServerMessage.h"

#include <cstdint>
#include <span>

namespace net {

// Frames whose first byte is USER_ID, JOIN_REQUEST, JOIN_ROOM, JOIN_ERROR or LEAVE_ROOM are whole
// messages. Any other first byte is a code whose payload is the next frame (a code frame is exactly
// one byte). Each malformed frame gives one Error message and leaves the parser ready for the next.
// Payload spans point into the frame passed to Parse.
class FrameParser {
public:
    ServerMessage Parse(std::span<const std::uint8_t> frame);

    // True after a code frame, until its payload frame arrives.
    bool AwaitingPayload() const { return _awaiting; }

private:
    bool _awaiting = false;
    std::uint8_t _pendingCode = 0;
};

} // namespace net
