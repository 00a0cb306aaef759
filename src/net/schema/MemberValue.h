// MemberValue: reads record members holding primitives into FieldValues, and writes them.
#pragma once

#include "FieldValue.h"
#include "WireReader.h"
#include "WireType.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace net::schema::detail {

// How a primitive of each wire type is held in C++ (the runtime form of StorageOf): every read
// and write of a member or map entry switches on this, so the grouping of wire types lives here.
enum class Storage : std::uint8_t { None, Text, Boolean, Int32, Int64, Uint64, Float, Double };

constexpr Storage StorageFor(WireType type) {
    switch (type) {
    case WireType::String:
        return Storage::Text;
    case WireType::Boolean:
        return Storage::Boolean;
    case WireType::Int8:
    case WireType::Uint8:
    case WireType::Int16:
    case WireType::Uint16:
    case WireType::Int32:
        return Storage::Int32;
    case WireType::Uint32:
    case WireType::Int64:
        return Storage::Int64;
    case WireType::Uint64:
        return Storage::Uint64;
    case WireType::Float32:
        return Storage::Float;
    case WireType::Float64:
    case WireType::Number:
        return Storage::Double;
    default:
        return Storage::None;
    }
}

// The size of the member holding a number or boolean of this wire type.
constexpr std::size_t MemberWidth(WireType type) {
    switch (StorageFor(type)) {
    case Storage::Boolean:
        return sizeof(bool);
    case Storage::Int32:
        return sizeof(std::int32_t);
    case Storage::Float:
        return sizeof(float);
    default:
        return 8;
    }
}

// `member` points at the C++ member that holds a field of wire type `type`. Texts, refs and maps
// are left to the caller (the decoder reports texts without copying them); for those the result
// has kind None. Inline: the decoder calls it for every primitive change it reports.
[[gnu::always_inline]] inline void ReadScalarMember(WireType type, const void* member, FieldValue& value) {
    switch (StorageFor(type)) {
    case Storage::Boolean:
        value.kind = FieldValue::Kind::Boolean;
        value.integer = 0;
        value.boolean = *static_cast<const bool*>(member);
        break;
    case Storage::Int32:
        value.kind = FieldValue::Kind::Integer;
        value.integer = *static_cast<const std::int32_t*>(member);
        break;
    case Storage::Int64:
        value.kind = FieldValue::Kind::Integer;
        value.integer = *static_cast<const std::int64_t*>(member);
        break;
    case Storage::Uint64:
        value.kind = FieldValue::Kind::Unsigned;
        value.unsignedInteger = *static_cast<const std::uint64_t*>(member);
        break;
    case Storage::Float:
        value.kind = FieldValue::Kind::Real;
        value.real = *static_cast<const float*>(member);
        break;
    case Storage::Double:
        value.kind = FieldValue::Kind::Real;
        value.real = *static_cast<const double*>(member);
        break;
    default:
        value.kind = FieldValue::Kind::None;
        value.integer = 0;
        break;
    }
}
inline FieldValue ScalarMemberValue(WireType type, const void* member) {
    FieldValue value;
    ReadScalarMember(type, member, value);
    return value;
}

// Replaces the text of `target`, reusing its storage (cheaper than assign, which has to allow for
// the source lying inside the target; decoded text never does).
[[gnu::always_inline]] inline void SetText(std::string& target, std::string_view text) {
    target.clear();
    target.append(text.data(), text.size());
}

// Writes `scalar` into the member of wire type `type` (a Scalar{} writes the empty value).
[[gnu::always_inline]] inline void StoreScalarMember(WireType type, void* member, const Scalar& scalar) {
    switch (StorageFor(type)) {
    case Storage::Text:
        SetText(*static_cast<std::string*>(member), scalar.text);
        break;
    case Storage::Boolean:
        *static_cast<bool*>(member) = scalar.integer != 0;
        break;
    case Storage::Int32:
        *static_cast<std::int32_t*>(member) = static_cast<std::int32_t>(scalar.integer);
        break;
    case Storage::Int64:
        *static_cast<std::int64_t*>(member) = scalar.integer;
        break;
    case Storage::Uint64:
        *static_cast<std::uint64_t*>(member) = static_cast<std::uint64_t>(scalar.integer);
        break;
    case Storage::Float:
        *static_cast<float*>(member) = static_cast<float>(scalar.real);
        break;
    case Storage::Double:
        *static_cast<double*>(member) = scalar.real;
        break;
    default:
        break;
    }
}

} // namespace net::schema::detail
