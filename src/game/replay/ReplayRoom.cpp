// ReplayRoom: recorded room frames through the real parser and decoder; commands dropped.
#include "game/replay/ReplayRoom.h"

#include "engine/Log.h"

namespace Korvadel::Replay {

using Kind = net::ServerMessage::Kind;

// Received frames are parsed and decoded as on a live connection, and each is turned into one
// Outcome that tells the caller what to raise or why to stop. The order is strict: a join with a
// schema handshake, then a full state, then patches. Commands and leaves from the game change
// nothing here, since their effects come from the recording. Only the first dropped command is
// logged.
void ReplayRoom::Send(const CommandMessage& command) {
    if (_dropped++ == 0) {
        engine::Log::Info("Replay: commands are not sent to any server (the first: \"{0}\")",
                          command.command);
    }
}

void ReplayRoom::Leave(bool consented) {
    engine::Log::Info("Replay: the game left the room (consented: {0}); the recorded close reports it",
                      consented ? "yes" : "no");
}

// The id is looked up on demand, because the player records arrive after the join. The first match
// is cached and used from then on; until there is one, the matchmaking user id is returned and the
// next call searches again.
const std::string& ReplayRoom::ClientId() const {
    if (_clientId.empty() && !_sessionId.empty()) {
        const auto& players = _state.players;
        for (std::size_t i = 0; i < players.Count(); ++i) {
            const PlayerState* player = players.At(i);
            if (player != nullptr && player->id == _sessionId && !player->clientId.empty()) {
                _clientId = player->clientId;
                break;
            }
        }
    }
    // Used when the session id matches no player with a client id. The first human with an id
    // wins, even behind a bot: for bot A, human B the result is B. With bots only, it is the first
    // of them.
    if (_clientId.empty() && _followPlayer) {
        const auto& players = _state.players;
        const PlayerState* followed = nullptr;
        for (std::size_t i = 0; i < players.Count(); ++i) {
            const PlayerState* player = players.At(i);
            if (player == nullptr || player->clientId.empty()) {
                continue;
            }
            if (!player->isBot) {
                followed = player;
                break;
            }
            if (followed == nullptr) {
                followed = player;
            }
        }
        if (followed != nullptr) {
            _clientId = followed->clientId;
        }
    }
    return _clientId.empty() ? _userId : _clientId;
}

ReplayRoom::Outcome ReplayRoom::HandleFrame(std::span<const std::uint8_t> frame) {
    Outcome outcome;
    // Once the room is leaving or left, frames are dropped unparsed, so late state cannot reach
    // the game.
    if (_leaving || _left) {
        return outcome;
    }
    const net::ServerMessage message = _parser.Parse(frame);
    auto broken = [&outcome](std::string text) {
        outcome.kind = Outcome::Kind::Broken;
        outcome.text = std::move(text);
        return outcome;
    };
    switch (message.kind) {
    case Kind::None:
    case Kind::UserId:
        return outcome;
    case Kind::JoinRoom:
        if (_joined) {
            return broken("JOIN_ROOM came twice");
        }
        if (message.serializerId != "schema") {
            return broken("the room uses the serializer \"" + message.serializerId + "\", not \"schema\"");
        }
        // A join without a handshake still succeeds, but the first state or patch after it is then
        // refused.
        if (!message.payload.empty()) {
            if (auto error = _decoder.CheckHandshake(message.payload)) {
                return broken("the room's state does not match GlobalState: " + error.Message());
            }
            _handshakeChecked = true;
        }
        _sessionId = message.text;
        _joined = true;
        outcome.kind = Outcome::Kind::Joined;
        return outcome;
    case Kind::JoinError:
        outcome.kind = Outcome::Kind::Refused;
        outcome.text = message.text;
        return outcome;
    case Kind::RoomData: {
        std::string error;
        // A failed decode gives no value and fills the error text, which becomes part of the stop
        // message.
        auto value = net::Value::Decode(message.payload, error);
        if (!value) {
            return broken("the room message does not decode: " + error);
        }
        outcome.kind = Outcome::Kind::Message;
        outcome.message = std::move(*value);
        return outcome;
    }
    case Kind::RoomState:
    case Kind::RoomStatePatch: {
        const bool full = message.kind == Kind::RoomState;
        const char* what = full ? "the state" : "the patch";
        if (!_handshakeChecked) {
            return broken(std::string(what) + " came before a schema handshake");
        }
        // A patch holds only changes, so it needs a full state to apply to.
        if (!full && !_hasState) {
            return broken("a patch came before the full state");
        }
        // A returned error means failure; the state flag and the notification below are then not
        // reached.
        if (auto error = full ? _decoder.ApplyState(message.payload) : _decoder.ApplyPatch(message.payload)) {
            return broken(std::string(what) + " does not decode: " + error.Message());
        }
        _hasState = true;
        // Subscribers run after the whole frame has been applied and before the handler raises its
        // state change event.
        FrameApplied.Invoke();
        outcome.kind = Outcome::Kind::State;
        outcome.firstState = full;
        return outcome;
    }
    case Kind::LeaveRoom:
        return outcome; // the recorded client answered it; its leave is in the record
    case Kind::Error:
        return broken(message.text);
    default:
        // The first byte is printed as a number, and an empty frame, which has none, is reported
        // as 0.
        return broken("an unexpected message on the room socket (protocol code " +
                      std::to_string(frame.empty() ? 0 : frame[0]) + ")");
    }
}

} // namespace Korvadel::Replay
