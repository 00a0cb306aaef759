// Field tables of the test-only record types.
#include "TestRecords.h"

namespace schema_test {

using net::schema::Field;
using net::schema::RecordType;
using net::schema::WireType;

// The table is a function-local static, so it is built once on the first call, even with several
// threads, and lasts until the program ends. `Type()` hands out this same object, so callers may
// keep the reference.
const RecordType& Item::StaticType() {
    // The quoted name is also the key in the JSON tree: `MergedOver` in the vector test looks for
    // "s" by that name, so renaming it here breaks the comparison.
    static const RecordType type = RecordType::Make<Item>(
        "Item", {Field<&Item::n, WireType::Int32>(0, "n"), Field<&Item::s, WireType::String>(1, "s")});
    return type;
}

const RecordType& AllTypes::StaticType() {
    // Indexes and wire types must agree with gen-vectors.js, since the frames carry indexes, not
    // names. For a map the second wire type is that of its values, and the C++ type can't replace
    // it: mapI8, mapI32 and mapU16 all hold `std::int32_t`. It decides how bytes are read: 4800 is
    // c0 12 00 00 in mapI32 and c0 12 in mapU16, but in mapI8 a c0 after a key is a removal. u32
    // is kept in an `std::int64_t` because values above 2147483647 don't fit in 32 signed bits.
    static const RecordType type = RecordType::Make<AllTypes>(
        "AllTypes", {
                        Field<&AllTypes::str, WireType::String>(0, "str"),
                        Field<&AllTypes::num, WireType::Number>(1, "num"),
                        Field<&AllTypes::flag, WireType::Boolean>(2, "flag"),
                        Field<&AllTypes::i8, WireType::Int8>(3, "i8"),
                        Field<&AllTypes::u8, WireType::Uint8>(4, "u8"),
                        Field<&AllTypes::i16, WireType::Int16>(5, "i16"),
                        Field<&AllTypes::u16, WireType::Uint16>(6, "u16"),
                        Field<&AllTypes::i32, WireType::Int32>(7, "i32"),
                        Field<&AllTypes::u32, WireType::Uint32>(8, "u32"),
                        Field<&AllTypes::i64, WireType::Int64>(9, "i64"),
                        Field<&AllTypes::u64, WireType::Uint64>(10, "u64"),
                        Field<&AllTypes::f32, WireType::Float32>(11, "f32"),
                        Field<&AllTypes::f64, WireType::Float64>(12, "f64"),
                        Field<&AllTypes::child, WireType::Ref>(13, "child"),
                        Field<&AllTypes::mapI8, WireType::Map, WireType::Int8>(14, "mapI8"),
                        Field<&AllTypes::mapI32, WireType::Map, WireType::Int32>(15, "mapI32"),
                        Field<&AllTypes::mapStr, WireType::Map, WireType::String>(16, "mapStr"),
                        Field<&AllTypes::mapNum, WireType::Map, WireType::Number>(17, "mapNum"),
                        Field<&AllTypes::mapBool, WireType::Map, WireType::Boolean>(18, "mapBool"),
                        Field<&AllTypes::mapU16, WireType::Map, WireType::Uint16>(19, "mapU16"),
                        Field<&AllTypes::mapF64, WireType::Map, WireType::Float64>(20, "mapF64"),
                        Field<&AllTypes::items, WireType::Map, WireType::Ref>(21, "items"),
                        Field<&AllTypes::mapU8, WireType::Map, WireType::Uint8>(22, "mapU8"),
                    });
    return type;
}

// Same members as `Item`, but n takes one byte on the wire instead of four, so the two tables
// can't stand in for each other.
const RecordType& QuirkItem::StaticType() {
    static const RecordType type =
        RecordType::Make<QuirkItem>("QuirkItem", {Field<&QuirkItem::n, WireType::Int8>(0, "n"),
                                                  Field<&QuirkItem::s, WireType::String>(1, "s")});
    return type;
}

const RecordType& QuirkState::StaticType() {
    // The order of indexes follows the layout used in captures/quirks.jsonl; renumbering a field
    // would send its bytes to another member.
    static const RecordType type = RecordType::Make<QuirkState>(
        "QuirkState", {
                          Field<&QuirkState::prim, WireType::Map, WireType::Int8>(0, "prim"),
                          Field<&QuirkState::strs, WireType::Map, WireType::String>(1, "strs"),
                          Field<&QuirkState::objs, WireType::Map, WireType::Ref>(2, "objs"),
                          Field<&QuirkState::child, WireType::Ref>(3, "child"),
                          Field<&QuirkState::label, WireType::String>(4, "label"),
                      });
    return type;
}

} // namespace schema_test
