// RoomConnectionState: where the client stands with its room, as the RoomStateController follows it.
#pragma once

#include <cstdint>
#include <string_view>

namespace Korvadel::Scripts::Networking {

enum class RoomConnectionState : std::int32_t {
    Out = 0,
    Loading = 1,
    Waiting = 2,
    Ended = 3,
    Disconnected = 4,
    Playing = 5,
};

// The enumeration name ("Waiting"), as the "SetState {0}" log writes it.
constexpr std::string_view ToString(RoomConnectionState state) {
    switch (state) {
    case RoomConnectionState::Out:
        return "Out";
    case RoomConnectionState::Loading:
        return "Loading";
    case RoomConnectionState::Waiting:
        return "Waiting";
    case RoomConnectionState::Ended:
        return "Ended";
    case RoomConnectionState::Disconnected:
        return "Disconnected";
    case RoomConnectionState::Playing:
        return "Playing";
    }
    return "Unknown";
}

} // namespace Korvadel::Scripts::Networking
