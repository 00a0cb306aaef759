// ScriptedRoom: a GameRoom for game tests: a real GlobalState fed real encoded patches through the real
// decoder, and a record of every command sent and every leave.
#pragma once

#include "SchemaPatchWriter.h"
#include "game/protocol/GameRoom.h"
#include "game/protocol/GlobalState.h"
#include "net/schema/StateDecoder.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Korvadel::Testing {

// Changes go to the state as the game server would send them: each scripting call below becomes a
// schema patch (written by SchemaPatchWriter, the server's format) that the real StateDecoder applies
// at once, so the listeners see the decoder's notifications, in its order, with its change lists.
// Several changes that must arrive in one frame go inside Patch():
//
//     ScriptedRoom room;                                  // client id "local-client"
//     roomReference.room = &room;
//     room.AddPlayer({.id = "p1", .clientId = room.ClientId(), .money = 300});
//     room.AddPlayer({.id = "p2", .clientId = "other", .isBot = true});
//     room.Patch([&] {                                     // one frame: turn 1 begins
//         room.Set("matchState.turnNumber", 1);
//         room.Set("matchState.turnState", "DECISION");
//     });
//     room.SetPlayerField("p1", "money", 250);             // "players.p1.money"
//     room.SetMapEntry("players.p1.items", "gem", 2);      // "players.p1.items.gem"
//     room.RemoveMapEntry("players.p1.items", "gem");
//     room.RemovePlayer("p2");
//     ... the component sends:
//     EXPECT_EQ(room.SentNames(), (std::vector<std::string>{"ready", "bid"}));
//     EXPECT_EQ(room.Sent()[1].args, nlohmann::json({{"value", 300}}));
//     EXPECT_EQ(room.Leaves(), std::vector<bool>{true});
//
// Paths are dot-separated: schema field names, and map keys after a map field ("players.p1.items.gem").
// A path or value that does not fit the schema throws std::invalid_argument and drops the patch being
// built (nothing of it is sent); a patch the decoder
// refuses fails the test (ADD_FAILURE with the decoder's message). Listener exceptions go wherever the
// schema's listener-error handler sends them (the game test engine logs them as errors).
//
// FrameApplied is raised after each frame the decoder took (a Patch() block, a single scripting call, or
// ApplyState/ApplyPatch), after that frame's notifications, as the real room does.
//
// Joined() is true and Left() false until ReportLeft(); Leave() only records the call, as the real
// room reports its leave in a later frame.
class ScriptedRoom final : public Scripts::Networking::GameRoom {
public:
    // A command as it went out: the MessagePack payload the real room would send (PackCommandMessage),
    // read back.
    struct SentCommand {
        std::string command;
        std::int32_t commandIndex = 0;
        nlohmann::json args;    // null when the command has none, else e.g. {"value": 300}
        nlohmann::json payload; // the whole payload map
    };

    // A player record as the server creates it: every field is sent, with these values.
    struct Player {
        std::string id{};
        std::string name{};
        std::string clientId{};
        bool ready = false;
        std::int32_t money = 0;
        std::int32_t gas = 0;
        std::map<std::string, std::int32_t> items{};
        std::map<std::string, std::int32_t> buffs{};
        std::string lastPlace{};
        std::string action{};
        std::int32_t lockTokens = 0;
        bool locked = false;
        std::string lastDumpsterItem{};
        std::string lastSpecialistBuff{};
        bool actionEnded = false;
        bool connected = true;
        std::int32_t avatar = 0;
        bool isBot = false;
    };

    explicit ScriptedRoom(std::string clientId = "local-client", std::string roomId = "scripted-room");
    ~ScriptedRoom() override;

    // GameRoom
    GlobalState& State() override { return _state; }
    void Send(const CommandMessage& command) override;
    void Leave(bool consented) override { _leaves.push_back(consented); }
    bool Joined() const override { return !_left; }
    bool Left() const override { return _left; }
    const std::string& RoomId() const override { return _roomId; }
    const std::string& ClientId() const override { return _clientId; }
    double RoundTripSeconds() const override { return _roundTrip; }

    // The round trip the room reports from now on (0 at first).
    void SetRoundTrip(double seconds) { _roundTrip = seconds; }
    void SetClientId(std::string clientId) { _clientId = std::move(clientId); }
    // From now on Left() is true and Joined() false (the real room's leave report).
    void ReportLeft() { _left = true; }

    // --- Scripting the state: each call is one patch, unless inside Patch().
    // Sets a primitive field or an entry of a map of primitives.
    void Set(std::string_view path, const ScriptValue& value);
    // Removes a map entry.
    void Remove(std::string_view path);
    // Sets a ref field to null.
    void SetNull(std::string_view path);
    // Adds a player under players.<id> with every field of `player`, items and buffs included.
    void AddPlayer(const Player& player);
    void RemovePlayer(std::string_view id) { Remove("players." + std::string(id)); }
    void SetPlayerField(std::string_view id, std::string_view field, const ScriptValue& value);
    void SetMapEntry(std::string_view mapPath, std::string_view key, const ScriptValue& value);
    void RemoveMapEntry(std::string_view mapPath, std::string_view key);
    // Runs `changes` and sends everything they set as one patch (nested Patch calls join the outer one).
    void Patch(const std::function<void()>& changes);

    // --- Raw frames, e.g. captured ones: applied at once; a refused frame fails the test.
    void ApplyState(const std::vector<std::uint8_t>& bytes);
    void ApplyPatch(const std::vector<std::uint8_t>& bytes);
    // The last frame applied (what Patch wrote, or the raw one).
    const std::vector<std::uint8_t>& LastFrame() const { return _lastFrame; }
    net::schema::StateDecoder& Decoder() { return _decoder; }

    // --- What the game did.
    const std::vector<SentCommand>& Sent() const { return _sent; }
    std::vector<std::string> SentNames() const;
    void ClearSent() { _sent.clear(); }
    // One entry per Leave call: its consented flag.
    const std::vector<bool>& Leaves() const { return _leaves; }
    void ClearLeaves() { _leaves.clear(); }

private:
    double _roundTrip = 0.0;
    // Runs `changes` as part of the current patch and sends it when no outer Patch is open.
    void Script(const std::function<void()>& changes);
    void Flush();

    GlobalState _state;
    net::schema::StateDecoder _decoder{_state};
    SchemaPatchWriter _writer{_state};
    int _batchDepth = 0;
    std::string _clientId;
    std::string _roomId;
    bool _left = false;
    std::vector<std::uint8_t> _lastFrame;
    std::vector<SentCommand> _sent;
    std::vector<bool> _leaves;
};

} // namespace Korvadel::Testing
