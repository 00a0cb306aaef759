// ReplayHandler: playing the recorded socket events into the network events.
#include "game/replay/ReplayHandler.h"

#include "game/protocol/GameRoom.h"
#include "game/protocol/NetworkHandler.h"
#include "game/replay/ReplayRoom.h"
#include "game/replay/ReplaySession.h"

#include "engine/GameObject.h"
#include "engine/KeepNewestInstance.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "net/LeaveInfo.h"
#include "net/ProtocolCode.h"
#include "net/TrafficRecord.h"

#include <fmt/format.h>

namespace Korvadel::Replay {

using net::TrafficEvent;
using net::TransportEvent;

// Each frame takes the events that are due from the session's queue and sends them by socket:
// matchmaking events become client events and create rooms, while room events go through the
// current ReplayRoom, whose outcome picks the network event to raise. An event is popped only
// after it has played, so a failure stops with that event still at the front. The handler owns
// every room it made until it is destroyed, and the shared room reference only borrows one.
ReplayHandler::ReplayHandler() = default;
ReplayHandler::~ReplayHandler() = default;

void ReplayHandler::Awake() {
    engine::KeepNewestInstance(*this);
}

void ReplayHandler::Update(float) {
    // A newer handler may already have asked for this object's destruction. Going on would take
    // events from the session that the newer one has to play.
    if (session == nullptr || gameObject()->destroyRequested()) {
        return;
    }
    // Several events can be due in one frame, so the loop goes on until the next one lies in the
    // future, and the clock is read again for each.
    while (const net::RecordedEvent* next = session->Peek()) {
        const double now = session->Now();
        if (next->seconds > now) {
            return;
        }
        const bool newConnection = next->event.socket == TrafficEvent::Socket::Matchmaking &&
                                   !next->event.outgoing && next->event.kind == TransportEvent::Kind::Open;
        if (newConnection && _connected) {
            // The recorded client opened it from a new lobby: the next lobby's handler plays it.
            if (!_reloadAsked && now - next->seconds > ReloadGrace) {
                // The scene load is asynchronous and this handler keeps updating meanwhile; the
                // flag keeps it from asking again every frame.
                _reloadAsked = true;
                engine::Log::Info("Replay: the recorded client connected again; back to the lobby");
                engine::SceneManager::LoadSceneAsync("LobbyScene", engine::LoadSceneMode::Single);
            }
            // The open is left in the queue, and everything recorded behind it waits too.
            return;
        }
        // The time is copied because the skip check needs it after Pop has removed the event.
        const double seconds = next->seconds;
        if (!Play(*next)) {
            return; // stopped: the session holds the message
        }
        session->Pop();
        if (SkipReachedItsTurn()) {
            session->EndSkipAt(seconds);
        }
    }
}

bool ReplayHandler::SkipReachedItsTurn() const {
    if (!session->Skipping() || RoomReference == nullptr || RoomReference->room == nullptr) {
        return false;
    }
    const MatchState& match = RoomReference->room->State().matchState;
    // Both conditions matter, since the turn number can rise before its decision phase begins.
    // With a skip past turn 3, turn 4 in another phase keeps skipping, and turn 4 in "DECISION"
    // ends it.
    return match.turnNumber > session->SkipPastTurn() && match.turnState == "DECISION";
}

bool ReplayHandler::Play(const net::RecordedEvent& recorded) {
    const TrafficEvent& event = recorded.event;
    if (event.socket == TrafficEvent::Socket::Room) {
        return PlayRoomEvent(recorded);
    }
    if (event.outgoing) {
        // The one thing the client sends on this socket is a join request: the recorded press of PLAY.
        auto owned = std::make_unique<ReplayRoom>(_userId, session->IsLive());
        _room = owned.get();
        // Earlier rooms stay in the list after a new join, so pointers handed out as event senders
        // remain valid until OnDestroy.
        _rooms.push_back(std::move(owned));
        if (RoomReference != nullptr) {
            RoomReference->room = _room;
        }
        if (lobbyUi != nullptr) {
            lobbyUi->SetActive(false);
        }
        return true;
    }
    switch (event.kind) {
    case TransportEvent::Kind::Open:
        // From here on a further matchmaking open is held back by Update instead of being played.
        _connected = true;
        Raise(onClientOpen, this, {});
        return true;
    case TransportEvent::Kind::Frame:
        return PlayMatchmakingFrame(recorded);
    case TransportEvent::Kind::Error:
        Raise(onClientError, this, std::string(event.text));
        return true;
    case TransportEvent::Kind::Close:
        Raise(onClientClose, this, event.code);
        return true;
    }
    return true;
}

bool ReplayHandler::PlayMatchmakingFrame(const net::RecordedEvent& recorded) {
    const net::ServerMessage message = _matchmakingParser.Parse(recorded.event.bytes);
    switch (message.kind) {
    case net::ServerMessage::Kind::UserId:
        _userId = message.text;
        return true;
    case net::ServerMessage::Kind::JoinReply:
        // A reply with no current room is passed over, as there is nothing to reserve a seat on.
        if (_room != nullptr) {
            _room->SeatReserved(message.roomId);
            Raise(onRoomReadyToConnect, _room, {});
        }
        return true;
    case net::ServerMessage::Kind::JoinError:
        // A join error counts only until the room has been joined; a later one raises nothing.
        if (_room != nullptr && !_room->Joined()) {
            Raise(onRoomError, _room, message.text);
        }
        return true;
    case net::ServerMessage::Kind::Error:
        // The failed event has not been popped yet, so the session's next frame and line are those
        // of this event.
        session->Fail(fmt::format("The recording is damaged at frame {0} (line {1}): {2}",
                                  session->NextFrameNumber(), session->NextLine(), message.text));
        return false;
    default:
        return true;
    }
}

bool ReplayHandler::PlayRoomEvent(const net::RecordedEvent& recorded) {
    const TrafficEvent& event = recorded.event;
    // Without a room, sent data and socket events such as open or close are harmless leftovers and
    // are skipped. A received frame has no decoder to go to, so it stops the playback.
    if (_room == nullptr) {
        if (event.outgoing || event.kind != TransportEvent::Kind::Frame) {
            return true;
        }
        session->Fail(
            fmt::format("The recording is damaged at frame {0} (line {1}): a room frame before any join",
                        session->NextFrameNumber(), session->NextLine()));
        return false;
    }
    if (event.outgoing) {
        // The size is tested before the bytes are read, and it must be exactly two: a longer
        // message that begins with the same bytes is not a leave.
        const bool consentedLeave = event.bytes.size() == 2 && event.bytes[0] == 0x91 &&
                                    event.bytes[1] == static_cast<std::uint8_t>(net::ProtocolCode::LeaveRoom);
        if (consentedLeave) {
            // After this mark the room ignores incoming frames, socket errors are no longer
            // raised, and the close is reported as consented.
            _room->MarkLeaving();
        }
        return true; // what the recorded player sent: its effects come as recorded state
    }
    switch (event.kind) {
    case TransportEvent::Kind::Open:
        return true;
    case TransportEvent::Kind::Error:
        if (!_room->Leaving()) {
            Raise(onRoomError, _room, std::string(event.text));
        }
        return true;
    case TransportEvent::Kind::Close: {
        // The room is detached before the leave event is raised, so listeners already see no
        // current room. The local pointer still works as the sender because the list keeps owning
        // the object.
        ReplayRoom* left = _room;
        left->MarkLeft();
        _room = nullptr;
        // The reference is cleared only if it still points at this room; one set to another room
        // is left alone.
        if (RoomReference != nullptr && RoomReference->room == left) {
            RoomReference->room = nullptr;
        }
        Raise(onRoomLeave, left, net::LeaveInfo{event.code, left->Leaving()});
        return true;
    }
    case TransportEvent::Kind::Frame:
        break;
    }
    // The room only decodes and reports; raising the events is done here, after it has updated its
    // own state.
    ReplayRoom::Outcome outcome = _room->HandleFrame(event.bytes);
    switch (outcome.kind) {
    case ReplayRoom::Outcome::Kind::Nothing:
        return true;
    case ReplayRoom::Outcome::Kind::Joined:
        Raise(onRoomJoin, _room, {});
        return true;
    case ReplayRoom::Outcome::Kind::Message:
        Raise(onRoomMessage, _room, *outcome.message);
        return true;
    case ReplayRoom::Outcome::Kind::State:
        // The arguments carry a pointer to the room's live state, not a snapshot, so later patches
        // show through it.
        Raise(onRoomStateChange, _room,
              Scripts::Networking::RoomStateChangeArgs{&_room->State(), outcome.firstState});
        return true;
    case ReplayRoom::Outcome::Kind::Refused:
        Raise(onRoomError, _room, outcome.text);
        return true;
    case ReplayRoom::Outcome::Kind::Broken:
        session->Fail(fmt::format("The recording is damaged at frame {0} (line {1}): {2}",
                                  session->NextFrameNumber(), session->NextLine(), outcome.text));
        return false;
    }
    return true;
}

void ReplayHandler::OnDestroy() {
    // The rooms go with this handler: the shared reference must not keep them.
    for (const auto& owned : _rooms) {
        // References are cleared while the rooms still exist; clearing the list first would leave
        // the shared pointer dangling.
        if (RoomReference != nullptr && RoomReference->room == owned.get()) {
            RoomReference->room = nullptr;
        }
    }
    _room = nullptr;
    _rooms.clear();
}

void ReplayHandler::Raise(Scripts::NotificationSystem::NetworkEvent* channel,
                          const Scripts::NotificationSystem::NetworkSender& sender,
                          const Scripts::NotificationSystem::NetworkArgs& args) {
    // A channel that is not set up is skipped, so a scene may wire only the events it needs.
    if (channel != nullptr) {
        channel->Raise(sender, args);
    }
}

} // namespace Korvadel::Replay
