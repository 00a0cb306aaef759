// ReplayRoom: the room of a recorded session as the game sees it: the recorded room socket's frames go
// through the room client's own frame parser and state decoder into a GlobalState, and nothing the game
// sends leaves the process.
#pragma once

#include "game/protocol/GameRoom.h"
#include "game/protocol/GlobalState.h"
#include "net/FrameParser.h"
#include "net/Value.h"
#include "net/schema/StateDecoder.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace Korvadel::Replay {

// Follows the rules of the live room: nothing is decoded before a schema handshake that matches
// GlobalState, no patch before the full state. A frame that breaks them (or does not parse or decode)
// is the point where the replay stops: HandleFrame says why.
class ReplayRoom final : public Scripts::Networking::GameRoom {
public:
    // What one recorded room frame came to.
    struct Outcome {
        enum class Kind { Nothing, Joined, Message, State, Refused, Broken };
        Kind kind = Kind::Nothing;
        std::optional<net::Value> message; // Message
        bool firstState = false;           // State: the full state (a patch otherwise)
        std::string text;                  // Refused: the server's words; Broken: what is wrong
    };

    // `followPlayer`: the client has no record of its own (a spectator), and the view follows the
    // first human player of the room in key order (the first player when all are bots).
    explicit ReplayRoom(std::string clientId, bool followPlayer = false)
        : _userId(std::move(clientId)), _followPlayer(followPlayer) {}

    // GameRoom
    GlobalState& State() override { return _state; }
    // Dropped: a replay sends nothing to any server (logged once per room).
    void Send(const CommandMessage& command) override;
    // Remembered only: the recorded close of the room socket reports the leave.
    void Leave(bool consented) override;
    bool Joined() const override { return _joined && !_left; }
    bool Left() const override { return _left; }
    const std::string& RoomId() const override { return _roomId; }
    // The recorded player's client id: the clientId of the player record keyed by the recorded session
    // id, or else (following a player) the followed player's, or else the id the server assigned on the
    // recorded matchmaking socket.
    const std::string& ClientId() const override;

    // --- fed by the replay handler
    void SeatReserved(std::string roomId) { _roomId = std::move(roomId); }
    Outcome HandleFrame(std::span<const std::uint8_t> frame);
    // The recorded client asked to leave: like the live room, it read no frame after that.
    void MarkLeaving() { _leaving = true; }
    bool Leaving() const { return _leaving; }
    // The recorded room socket closed.
    void MarkLeft() { _left = true; }
    // Commands the game tried to send (and did not).
    int DroppedCommands() const { return _dropped; }

private:
    GlobalState _state;
    net::schema::StateDecoder _decoder{_state};
    net::FrameParser _parser;
    std::string _userId;
    std::string _roomId;
    std::string _sessionId;
    mutable std::string _clientId; // found once the local record is there
    bool _followPlayer = false;
    bool _handshakeChecked = false;
    bool _hasState = false;
    bool _joined = false;
    bool _left = false;
    bool _leaving = false;
    int _dropped = 0;
};

} // namespace Korvadel::Replay
