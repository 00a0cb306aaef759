// One raw event on one of a client's sockets, as a traffic observer sees it (for tools and logs).
#pragma once

#include "TransportEvent.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

namespace net {

struct TrafficEvent {
    enum class Socket { Matchmaking, Room };

    Socket socket = Socket::Matchmaking;
    std::string_view roomName; // Room: the room type joined
    bool outgoing = false;     // a frame the client queued for sending
    TransportEvent::Kind kind = TransportEvent::Kind::Frame;
    std::span<const std::uint8_t> bytes; // Frame: the whole frame
    int code = 0;                        // Close: the close code
    std::string_view text;               // Error: the message; Close: the reason
};

// Called on the caller's thread: incoming events inside Recv() just before they are handled,
// outgoing frames when they are queued.
using TrafficObserver = std::function<void(const TrafficEvent& event)>;

} // namespace net
