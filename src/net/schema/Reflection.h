// The reflection handshake of @colyseus/schema 0.4 (the server's description of its state types)
// and its comparison with the client's record types.
#pragma once

#include "Record.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace net::schema {

struct ReflectionField {
    std::string name;
    std::string type;        // "string", "int8", ..., "ref", "map", "map:string", "array", ...
    int referencedType = -1; // the child's type id for ref, map and array; -1 when not sent
};

struct ReflectionType {
    int id = -1;
    std::vector<ReflectionField> fields; // by field index
};

struct Reflection {
    std::vector<ReflectionType> types; // by position in the handshake
    int rootType = -1;

    const ReflectionType* FindType(int id) const;

    // Parses the handshake bytes. Returns an empty string on success, else what is wrong.
    static std::string Parse(std::span<const std::uint8_t> bytes, Reflection& out);
};

// The handshake's type name of a client field: a primitive's name, "ref", "map" (map of records) or
// "map:<primitive>".
std::string ReflectedTypeName(const FieldInfo& field);

// Compares the client's `root` type with the reflection's root type, from the root down. Returns an
// empty string when they match, else the first mismatch, naming the record, the field and both
// sides' types.
std::string CompareWithReflection(const RecordType& root, const Reflection& reflection);

} // namespace net::schema
