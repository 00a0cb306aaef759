// MemberValue: reads a record member holding a boolean or a number into a FieldValue.
#pragma once

#include "FieldValue.h"
#include "WireType.h"

#include <cstdint>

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

} // namespace net::schema::detail
