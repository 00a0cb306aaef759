// RoomLossRecorder: the reasons rooms are lost.
#include "game/match/RoomLossRecorder.h"

#include "engine/Log.h"
#include "game/match/ConnectionProblem.h"
#include "game/match/LobbyNotice.h"
#include "net/LeaveInfo.h"

#include <fmt/format.h>

#include <any>
#include <string>

namespace Korvadel {

void RoomLossRecorder::OnRoomError(const Scripts::NotificationSystem::NetworkArgs& args) {
    const auto* text = std::any_cast<std::string>(&args);
    // Arguments that carry no string still produce a reason, so the error is logged and can reach
    // the lobby.
    const std::string detail = text != nullptr ? *text : std::string("unknown room error");
    engine::Log::Error("Room error: {0}", detail);
    if (notice != nullptr && notice->message.empty()) {
        notice->message = ConnectionProblem::DescribeRoom(detail);
    }
}

void RoomLossRecorder::OnRoomJoin() {
    _matchEnded = false;
    if (notice != nullptr) {
        notice->friendsJoin = false; // what goes wrong from now on is the match's, not the code's
    }
}

void RoomLossRecorder::OnMatchEnded() {
    _matchEnded = true;
}

void RoomLossRecorder::OnRoomLeave(const Scripts::NotificationSystem::NetworkArgs& args) {
    const auto* info = std::any_cast<net::LeaveInfo>(&args);
    // Arguments of another type say nothing about how the room was left, so the notice stays as it
    // is.
    if (info == nullptr) {
        return;
    }
    if (info->consented || _matchEnded) {
        // The player's own leave (the end of a match): what went wrong on the way no longer matters.
        if (notice != nullptr) {
            notice->message.clear();
        }
        return;
    }
    engine::Log::Error("Room connection lost (close code {0})", info->code);
    // The close is logged in either case, but the text is written only if no earlier reason waits.
    // For code 7 the detail is "the connection closed (code 7)".
    if (notice != nullptr && notice->message.empty()) {
        notice->message =
            ConnectionProblem::DescribeRoom(fmt::format("the connection closed (code {0})", info->code));
    }
}

} // namespace Korvadel
