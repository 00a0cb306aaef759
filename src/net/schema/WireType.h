// The wire types of @colyseus/schema 0.4 fields and the C++ types that hold their values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace net::schema {

enum class WireType : std::uint8_t {
    None, // no type: the value type of a field that is not a map
    String,
    Number, // variable-length number (msgpack-like tags, little-endian payloads)
    Boolean,
    Int8,
    Uint8,
    Int16,
    Uint16,
    Int32,
    Uint32,
    Int64,
    Uint64,
    Float32,
    Float64,
    Ref, // a child record
    Map, // a map from text keys to records or to one primitive type
};

// The name the reflection handshake uses ("string", "int8", "ref", "map", ...); "none" for None.
std::string_view WireTypeName(WireType type);

// True for every type except None, Ref and Map.
constexpr bool IsPrimitive(WireType type) {
    return type != WireType::None && type != WireType::Ref && type != WireType::Map;
}

// The C++ type that holds a primitive of the given wire type on the client:
// string -> std::string; boolean -> bool; int8 ... int32 and uint8, uint16 -> std::int32_t;
// uint32, int64 -> std::int64_t; uint64 -> std::uint64_t; float32 -> float; float64, number -> double.
template <WireType Type>
struct StorageOf;
template <>
struct StorageOf<WireType::String> {
    using Type = std::string;
};
template <>
struct StorageOf<WireType::Boolean> {
    using Type = bool;
};
template <>
struct StorageOf<WireType::Int8> {
    using Type = std::int32_t;
};
template <>
struct StorageOf<WireType::Uint8> {
    using Type = std::int32_t;
};
template <>
struct StorageOf<WireType::Int16> {
    using Type = std::int32_t;
};
template <>
struct StorageOf<WireType::Uint16> {
    using Type = std::int32_t;
};
template <>
struct StorageOf<WireType::Int32> {
    using Type = std::int32_t;
};
template <>
struct StorageOf<WireType::Uint32> {
    using Type = std::int64_t;
};
template <>
struct StorageOf<WireType::Int64> {
    using Type = std::int64_t;
};
template <>
struct StorageOf<WireType::Uint64> {
    using Type = std::uint64_t;
};
template <>
struct StorageOf<WireType::Float32> {
    using Type = float;
};
template <>
struct StorageOf<WireType::Float64> {
    using Type = double;
};
template <>
struct StorageOf<WireType::Number> {
    using Type = double;
};

} // namespace net::schema
