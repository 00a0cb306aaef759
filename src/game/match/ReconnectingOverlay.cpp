// ReconnectingOverlay: shown while the seat is being taken back.
#include "game/match/ReconnectingOverlay.h"

#include "game/protocol/RoomReference.h"

#include "engine/GameObject.h"
#include "engine/Label.h"

#include <fmt/format.h>

#include <cmath>

namespace Korvadel {

void ReconnectingOverlay::Update(float) {
    if (overlay == nullptr || roomReference == nullptr) {
        return;
    }
    const bool reconnecting = roomReference->reconnecting;
    if (overlay->activeSelf() != reconnecting) {
        overlay->SetActive(reconnecting);
    }
    if (!reconnecting || countdown == nullptr) {
        return;
    }
    const int seconds = static_cast<int>(std::ceil(roomReference->reconnectSecondsLeft));
    if (seconds != _shownSeconds) {
        _shownSeconds = seconds;
        countdown->text = fmt::format("Your seat is kept for {0} s", seconds);
    }
}

} // namespace Korvadel
