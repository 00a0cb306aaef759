// Record types used only by the decoder tests: every wire type, and the layout of the protocol
// experiments in captures/quirks.jsonl.
#pragma once

#include "net/schema/Record.h"

#include <cstdint>
#include <string>

namespace schema_test {

class Item : public net::schema::Record {
public:
    std::int32_t n = 0;
    std::string s;
    static const net::schema::RecordType& StaticType();
    const net::schema::RecordType& Type() const override { return StaticType(); }
};

// Matches AllTypes in gen-vectors.js.
class AllTypes : public net::schema::Record {
public:
    std::string str;
    double num = 0;
    bool flag = false;
    std::int32_t i8 = 0;
    std::int32_t u8 = 0;
    std::int32_t i16 = 0;
    std::int32_t u16 = 0;
    std::int32_t i32 = 0;
    std::int64_t u32 = 0;
    std::int64_t i64 = 0;
    std::uint64_t u64 = 0;
    float f32 = 0;
    double f64 = 0;
    Item child;
    net::schema::MapSchema<std::int32_t> mapI8;
    net::schema::MapSchema<std::int32_t> mapI32;
    net::schema::MapSchema<std::string> mapStr;
    net::schema::MapSchema<double> mapNum;
    net::schema::MapSchema<bool> mapBool;
    net::schema::MapSchema<std::int32_t> mapU16;
    net::schema::MapSchema<double> mapF64;
    net::schema::MapSchema<Item> items;
    net::schema::MapSchema<std::int32_t> mapU8;
    static const net::schema::RecordType& StaticType();
    const net::schema::RecordType& Type() const override { return StaticType(); }
};

class QuirkItem : public net::schema::Record {
public:
    std::int32_t n = 0;
    std::string s;
    static const net::schema::RecordType& StaticType();
    const net::schema::RecordType& Type() const override { return StaticType(); }
};

// The experiments' root: prim (map of int8), strs (map of string), objs (map of QuirkItem), child
// (ref QuirkItem), label (string).
class QuirkState : public net::schema::Record {
public:
    net::schema::MapSchema<std::int32_t> prim;
    net::schema::MapSchema<std::string> strs;
    net::schema::MapSchema<QuirkItem> objs;
    QuirkItem child;
    std::string label;
    static const net::schema::RecordType& StaticType();
    const net::schema::RecordType& Type() const override { return StaticType(); }
};

} // namespace schema_test
