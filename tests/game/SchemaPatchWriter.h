// SchemaPatchWriter: writes @colyseus/schema 0.4 patches of a record tree the way the game server's
// encoder does, for tests that feed a real decoder.
#pragma once

#include "net/schema/Record.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Korvadel::Testing {

// A primitive to write into a field or map entry; converted to the field's wire type when written.
struct ScriptValue {
    enum class Kind : std::uint8_t { Integer, Real, Boolean, Text };
    Kind kind = Kind::Integer;
    std::int64_t integer = 0;
    double real = 0.0;
    bool boolean = false;
    std::string text;

    ScriptValue(int value) : integer(value) {}
    ScriptValue(long value) : integer(value) {}
    ScriptValue(long long value) : integer(value) {}
    ScriptValue(double value) : kind(Kind::Real), real(value) {}
    ScriptValue(bool value) : kind(Kind::Boolean), boolean(value) {}
    ScriptValue(const char* value) : kind(Kind::Text), text(value) {}
    ScriptValue(std::string value) : kind(Kind::Text), text(std::move(value)) {}
    ScriptValue(std::string_view value) : kind(Kind::Text), text(value) {}
};

// Collects the changes of one patch interval against the tree the client holds now (`root`: what the
// server sent so far), then writes them as the server would:
// - struct fields in the order they were first changed, a field changed twice written once with its
//   last value; every ref on the way down to a change is spelled out, nested structs end with c1, the
//   root does not;
// - map entries in the order they were first touched; a key the client holds is written as its index
//   in the client's key list, a new key (and a key removed and added again in the interval) as text;
//   a removal is the key followed by c0 (a key added and removed within the interval goes as text);
// - a ref set to null is c0.
// Paths name fields by their schema names and map entries by their keys, separated by dots:
// "matchState.turnState", "players.p1.money", "players.p1.items.gem".
class SchemaPatchWriter {
public:
    explicit SchemaPatchWriter(net::schema::Record& root);
    ~SchemaPatchWriter();
    SchemaPatchWriter(const SchemaPatchWriter&) = delete;
    SchemaPatchWriter& operator=(const SchemaPatchWriter&) = delete;

    // Sets a primitive field or a map-of-primitives entry. Throws std::invalid_argument for a path that
    // does not name one (unknown field, a record where a primitive belongs, a value of the wrong kind).
    void Set(std::string_view path, const ScriptValue& value);
    // Removes a map entry (a record or a primitive).
    void Remove(std::string_view path);
    // Sets a ref field to null.
    void SetNull(std::string_view path);
    // Marks a record (a map entry or a ref) as changed without changing a field: a new map entry of
    // records with no fields set yet, or an empty ref.
    void Touch(std::string_view path);

    bool Empty() const;
    // The patch of everything collected since the last Take, and a fresh interval.
    std::vector<std::uint8_t> Take();

private:
    struct Node;
    enum class Operation : std::uint8_t { Set, Remove, SetNull, Touch };
    // Walks `path` down from the root, creating the changes on the way, and applies `operation` at its
    // end.
    void Apply(std::string_view path, Operation operation, const ScriptValue* value);

    std::unique_ptr<Node> _root;
    net::schema::Record& _tree;
};

} // namespace Korvadel::Testing
