// A joined room whose synchronized state is the record type StateT (the game's GlobalState).
#pragma once

#include "RoomBase.h"
#include "schema/StateDecoder.h"

namespace net {

// See RoomBase for the course of a room. The state tree exists from the start, with every child
// record and map empty; the decoder updates it in place, so references into it stay valid for the
// life of the room. OnStateChange(state, first) fires once per full state (first = true) or patch,
// after the record and map notifications of that frame.
//
//     auto* room = client->Join<GlobalState>("bidpvp", options);
//     room->OnReadyToConnect.AddListener([room] { room->Connect(); });
//     room->OnStateChange.AddListener([](GlobalState& state, bool first) { ... });
template <class StateT>
class Room final : public RoomBase {
public:
    CallbackList<StateT&, bool> OnStateChange;

    StateT& State() { return _state; }
    const StateT& State() const { return _state; }
    schema::StateDecoder& Decoder() { return _decoder; } // for an observer of every notification

private:
    friend class Client;

    Room(Client& client, std::string name, JoinOptions options)
        : RoomBase(client, std::move(name), std::move(options)), _decoder(_state) {}

    std::string CheckHandshake(std::span<const std::uint8_t> bytes) override {
        return _decoder.CheckHandshake(bytes).Message();
    }
    std::string ApplyState(std::span<const std::uint8_t> bytes) override {
        return _decoder.ApplyState(bytes).Message();
    }
    std::string ApplyPatch(std::span<const std::uint8_t> bytes) override {
        return _decoder.ApplyPatch(bytes).Message();
    }
    void RaiseStateChange(bool first) override { OnStateChange.Invoke(_state, first); }

    StateT _state;
    schema::StateDecoder _decoder;
};

} // namespace net
