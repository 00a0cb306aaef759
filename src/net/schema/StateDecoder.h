// Applies @colyseus/schema 0.4 full states and patches to a tree of records, checks the reflection
// handshake against the client's record types, and raises the tree's notifications.
//
// A frame is applied all or nothing: it is applied in one pass against the schema and the current
// tree (structure, lengths, key indexes, value types) while every change is logged with what it
// replaced, and a frame that fails anywhere is taken back from that log. On error the tree is
// exactly as before (the same records, in the same order) and no notification has fired.
// Notifications are collected while the frame is applied and fired once it is complete, in the
// reference decoder's order (see Record.h), so a listener always sees a whole frame.
//
// Wire decisions, where the reference decoder (colyseus.js with schema 0.4.61) is not sound:
// - A map key sent as a number indexes the map's keys in insertion order as they were before the
//   map was applied (the order of schema 0.4.58 and later servers). An entry is new when it has no
//   d4 and its key is not in the map.
// - A removal of a key the map does not hold, sent as text, is accepted and changes nothing (the
//   server sends it for a key added and removed within one patch interval); no notification fires.
//   A removal by an index outside the key list is an error.
// - d4 (index change) puts the record found at the old index under the new key as well (the same
//   object under both keys; removing one of the keys fires the record's OnRemove, as the reference
//   does, although the other key still holds it). In maps of primitives d4 is skipped.
// - In a map of a number type of 2 or more bytes, a value whose first byte is c0 may be a removal or
//   a number whose low byte is c0 (an int32 of 4800 is `c0 12 00 00`). The decoder first takes the
//   reading after which the bytes look like what may follow the entry (another entry, or the end of
//   the map: a field index of the owner, c1 or the end of the frame), preferring the number when
//   both look right. If the whole frame does not then decode, the other reading is tried, depth
//   first over all such bytes of the frame (at most 64 readings, each taken back before the next),
//   and the frame is refused only when no reading decodes. In 1-byte maps (int8, uint8) c0 is
//   always a removal, as the reference decoder reads it: both readings take one byte, so the bytes
//   cannot tell, the server does remove keys there (`items`, `buffs`), and no count or level of the
//   game is -64 (or 192).
// - A frame that names the same field twice in one record, or the same key (or the same record
//   through d4) twice in one map, is refused: no server emits one, and it could not be applied
//   unambiguously.
// - A ref set to null (c0) keeps its record object (references stay valid) but resets it to empty
//   values, unassigned, and reports the field's value as None.
#pragma once

#include "Record.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace net::schema {

// The result of a decoder operation: empty on success, otherwise one message saying what failed.
//
//     if (SchemaError error = decoder.ApplyPatch(bytes)) { report(error.Message()); }
class SchemaError {
public:
    SchemaError() = default;
    explicit SchemaError(std::string message) : _message(std::move(message)) {}

    bool Failed() const { return !_message.empty(); }
    explicit operator bool() const { return Failed(); }
    const std::string& Message() const { return _message; }

private:
    std::string _message;
};

// One notification, as the tree observer sees it (just before the listeners of that notification).
struct Notification {
    enum class Kind : std::uint8_t { Change, Remove, MapAdd, MapChange, MapRemove };

    Kind kind = Kind::Change;
    const Record* record = nullptr; // Change, Remove: the record
    ChangeList changes;             // Change: the record's changes
    const MapBase* map = nullptr;   // MapAdd, MapChange, MapRemove: the map
    std::string_view key;           // map notifications: the entry's key
    FieldValue value;               // MapAdd, MapChange: the new value; MapRemove: the removed value
};

// Sees every notification of the tree, whether or not the record or map has listeners.
using StateObserver = std::function<void(const Notification& notification)>;

// Counters since the decoder was made.
struct DecoderStats {
    std::uint64_t framesApplied = 0;
    std::uint64_t framesRefused = 0;
    std::uint64_t notifications = 0; // every notification fired (the observer's count)
};

class StateDecoder {
public:
    // Decodes into `root`, which must outlive the decoder. The root's ref and map fields count as
    // assigned from the start (the reference client pre-creates them), so the first state reports
    // them with themselves as the previous value.
    explicit StateDecoder(Record& root);
    ~StateDecoder();
    StateDecoder(const StateDecoder&) = delete;
    StateDecoder& operator=(const StateDecoder&) = delete;

    // Compares the reflection handshake (the tail of JOIN_ROOM after the serializer id) with the
    // root's record type, from the root down: every field's index, name and wire type, and for refs
    // and maps the child types. The first mismatch is reported naming the record, the field and
    // both sides' types, e.g. `PlayerState.money: the client has int32, the server has int16`.
    SchemaError CheckHandshake(std::span<const std::uint8_t> bytes) const;

    // Applies a full state (ROOM_STATE payload) or a patch (ROOM_STATE_PATCH payload): the schema
    // bytes after the protocol code.
    SchemaError ApplyState(std::span<const std::uint8_t> bytes);
    SchemaError ApplyPatch(std::span<const std::uint8_t> bytes);

    // Replaces the observer (an empty function removes it).
    void SetObserver(StateObserver observer);

    Record& Root() const { return _root; }
    const DecoderStats& Stats() const;

private:
    struct Impl;
    Record& _root;
    std::unique_ptr<Impl> _impl;
};

} // namespace net::schema
