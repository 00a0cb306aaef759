// What the socket thread hands to the caller's thread: open, a frame, an error, the close.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace net {

struct TransportEvent {
    enum class Kind { Open, Frame, Error, Close };

    Kind kind = Kind::Frame;
    std::vector<std::uint8_t> bytes; // Frame: the whole message (binary or text)
    int code = 0;                    // Close: the close code; 1006 when the connection dropped
    std::string text;                // Error: what failed; Close: the reason text, if any
};

} // namespace net
