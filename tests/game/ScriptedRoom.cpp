// ScriptedRoom: scripted changes written as patches, applied by the real decoder; commands and leaves
// recorded.
#include "ScriptedRoom.h"

#include "game/protocol/NetworkHandler.h"

#include <gtest/gtest.h>

namespace Korvadel::Testing {

// Turns scripted changes into encoded patches and feeds them straight to the decoder, so listeners
// react to real frames. Scripting calls run through Script, which counts nesting; when the
// outermost one ends, Flush takes the writer's bytes and ApplyPatch decodes them. Writer and
// decoder share one state, so each patch is encoded against what the earlier frames left there.
// Commands and leaves go the other way and are only recorded.
ScriptedRoom::ScriptedRoom(std::string clientId, std::string roomId)
    : _clientId(std::move(clientId)), _roomId(std::move(roomId)) {}

ScriptedRoom::~ScriptedRoom() = default;

// Packs the command and reads the bytes back, so tests compare what the payload carries rather
// than the C++ object. A missing command or index reads as an empty string or 0.
void ScriptedRoom::Send(const CommandMessage& command) {
    const std::vector<std::uint8_t> bytes = Scripts::Networking::PackCommandMessage(command);
    SentCommand sent;
    sent.payload = nlohmann::json::from_msgpack(bytes);
    sent.command = sent.payload.value("command", std::string());
    sent.commandIndex = sent.payload.value("commandIndex", 0);
    if (sent.payload.contains("args")) {
        sent.args = sent.payload["args"];
    }
    _sent.push_back(std::move(sent));
}

std::vector<std::string> ScriptedRoom::SentNames() const {
    std::vector<std::string> names;
    for (const SentCommand& sent : _sent) {
        names.push_back(sent.command);
    }
    return names;
}

void ScriptedRoom::Set(std::string_view path, const ScriptValue& value) {
    Script([&] { _writer.Set(path, value); });
}

void ScriptedRoom::Remove(std::string_view path) {
    Script([&] { _writer.Remove(path); });
}

void ScriptedRoom::SetNull(std::string_view path) {
    Script([&] { _writer.SetNull(path); });
}

// Patch keeps the player in one frame; without it every Set would send its own. The writer keeps
// first-change order, so the order of these calls is the order on the wire. Empty items or buffs
// add nothing. The id must not contain a dot, since it is one path segment.
void ScriptedRoom::AddPlayer(const Player& player) {
    Patch([&] {
        const std::string at = "players." + player.id + ".";
        _writer.Touch("players." + player.id);
        _writer.Set(at + "id", player.id);
        _writer.Set(at + "name", player.name);
        _writer.Set(at + "clientId", player.clientId);
        _writer.Set(at + "ready", player.ready);
        _writer.Set(at + "money", player.money);
        _writer.Set(at + "gas", player.gas);
        const std::string items = at + "items.";
        for (const auto& [item, count] : player.items) {
            _writer.Set(items + item, count);
        }
        const std::string buffs = at + "buffs.";
        for (const auto& [category, level] : player.buffs) {
            _writer.Set(buffs + category, level);
        }
        _writer.Set(at + "lastPlace", player.lastPlace);
        _writer.Set(at + "action", player.action);
        _writer.Set(at + "lockTokens", player.lockTokens);
        _writer.Set(at + "locked", player.locked);
        _writer.Set(at + "lastDumpsterItem", player.lastDumpsterItem);
        _writer.Set(at + "lastSpecialistBuff", player.lastSpecialistBuff);
        _writer.Set(at + "actionEnded", player.actionEnded);
        _writer.Set(at + "connected", player.connected);
        _writer.Set(at + "avatar", player.avatar);
        _writer.Set(at + "isBot", player.isBot);
    });
}

void ScriptedRoom::SetPlayerField(std::string_view id, std::string_view field, const ScriptValue& value) {
    Set("players." + std::string(id) + "." + std::string(field), value);
}

void ScriptedRoom::SetMapEntry(std::string_view mapPath, std::string_view key, const ScriptValue& value) {
    Set(std::string(mapPath) + "." + std::string(key), value);
}

void ScriptedRoom::RemoveMapEntry(std::string_view mapPath, std::string_view key) {
    Remove(std::string(mapPath) + "." + std::string(key));
}

void ScriptedRoom::Patch(const std::function<void()>& changes) {
    Script(changes);
}

void ScriptedRoom::Script(const std::function<void()>& changes) {
    // A Set inside Patch takes the depth from 1 to 2 and back to 1, so its Flush does nothing; the
    // frame goes out when Patch itself returns to 0.
    ++_batchDepth;
    try {
        changes();
    } catch (...) {
        // A refused path may have left part of its way in the interval: the whole patch is dropped.
        if (--_batchDepth == 0) {
            _writer.Take();
        }
        // Passed on so that an enclosing Patch unwinds as well and reaches the depth where the
        // interval is dropped.
        throw;
    }
    --_batchDepth;
    Flush();
}

void ScriptedRoom::Flush() {
    // An interval without changes sends no frame, so an empty Patch does not raise FrameApplied.
    if (_batchDepth > 0 || _writer.Empty()) {
        return;
    }
    ApplyPatch(_writer.Take());
}

void ScriptedRoom::ApplyState(const std::vector<std::uint8_t>& bytes) {
    _lastFrame = bytes;
    if (net::schema::SchemaError error = _decoder.ApplyState(bytes)) {
        ADD_FAILURE() << "the decoder refused the state: " << error.Message();
        return;
    }
    FrameApplied.Invoke();
}

void ScriptedRoom::ApplyPatch(const std::vector<std::uint8_t>& bytes) {
    // Stored before decoding, so LastFrame() shows these bytes even when the decoder refuses them.
    _lastFrame = bytes;
    if (net::schema::SchemaError error = _decoder.ApplyPatch(bytes)) {
        ADD_FAILURE() << "the decoder refused the patch: " << error.Message();
        return;
    }
    FrameApplied.Invoke();
}

} // namespace Korvadel::Testing
