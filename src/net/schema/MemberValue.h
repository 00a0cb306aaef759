// MemberValue: reads record members holding primitives into FieldValues, and writes them.
#pragma once

#include "FieldValue.h"
#include "WireReader.h"
#include "WireType.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace net::schema::detail {

// `member` points at the C++ member that holds a field of wire type `type`. Texts, refs and maps
// are left to the caller (the decoder reports texts without copying them); for those the result
// has kind None. Inline: the decoder calls it for every primitive change it reports.
inline FieldValue ScalarMemberValue(WireType type, const void* member) {
    FieldValue value;
    switch (type) {
    case WireType::Boolean:
        value.kind = FieldValue::Kind::Boolean;
        value.boolean = *static_cast<const bool*>(member);
        break;
    case WireType::Int8:
    case WireType::Uint8:
    case WireType::Int16:
    case WireType::Uint16:
    case WireType::Int32:
        value.kind = FieldValue::Kind::Integer;
        value.integer = *static_cast<const std::int32_t*>(member);
        break;
    case WireType::Uint32:
    case WireType::Int64:
        value.kind = FieldValue::Kind::Integer;
        value.integer = *static_cast<const std::int64_t*>(member);
        break;
    case WireType::Uint64:
        value.kind = FieldValue::Kind::Unsigned;
        value.unsignedInteger = *static_cast<const std::uint64_t*>(member);
        break;
    case WireType::Float32:
        value.kind = FieldValue::Kind::Real;
        value.real = *static_cast<const float*>(member);
        break;
    case WireType::Float64:
    case WireType::Number:
        value.kind = FieldValue::Kind::Real;
        value.real = *static_cast<const double*>(member);
        break;
    default:
        break;
    }
    return value;
}

// Replaces the text of `target`, reusing its storage (cheaper than assign, which has to allow for
// the source lying inside the target; decoded text never does).
inline void SetText(std::string& target, std::string_view text) {
    target.clear();
    target.append(text.data(), text.size());
}

// Writes `scalar` into the member of wire type `type` (a Scalar{} writes the empty value).
inline void StoreScalarMember(WireType type, void* member, const Scalar& scalar) {
    switch (type) {
    case WireType::String:
        SetText(*static_cast<std::string*>(member), scalar.text);
        break;
    case WireType::Boolean:
        *static_cast<bool*>(member) = scalar.integer != 0;
        break;
    case WireType::Int8:
    case WireType::Uint8:
    case WireType::Int16:
    case WireType::Uint16:
    case WireType::Int32:
        *static_cast<std::int32_t*>(member) = static_cast<std::int32_t>(scalar.integer);
        break;
    case WireType::Uint32:
    case WireType::Int64:
        *static_cast<std::int64_t*>(member) = scalar.integer;
        break;
    case WireType::Uint64:
        *static_cast<std::uint64_t*>(member) = static_cast<std::uint64_t>(scalar.integer);
        break;
    case WireType::Float32:
        *static_cast<float*>(member) = static_cast<float>(scalar.real);
        break;
    case WireType::Float64:
    case WireType::Number:
        *static_cast<double*>(member) = scalar.real;
        break;
    default:
        break;
    }
}

} // namespace net::schema::detail
