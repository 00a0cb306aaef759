// The records of the test server's "echo" room state (tests/net/server/test-server.js).
#pragma once

#include "net/schema/Record.h"

#include <cstdint>
#include <string>

namespace nettest {

// Gives two record classes the run-time type tables through which schema code reaches their
// fields. Each class holds plain members, and its StaticType ties member pointers to an index, a
// wire type and a name; Type returns the same table through the base class. The tables are
// function-local statics, so each is built once, on first use, and callers share it by reference.
class TestItem : public net::schema::Record {
public:
    std::string label;
    std::int32_t count = 0;

    static const net::schema::RecordType& StaticType();
    const net::schema::RecordType& Type() const override { return StaticType(); }
};

class TestState : public net::schema::Record {
public:
    std::string status;
    std::int32_t counter = 0;
    TestItem item;
    net::schema::MapSchema<TestItem> items;
    net::schema::MapSchema<std::int32_t> scores;
    std::string lastName;

    static const net::schema::RecordType& StaticType();
    const net::schema::RecordType& Type() const override { return StaticType(); }
};

inline const net::schema::RecordType& TestItem::StaticType() {
    using namespace net::schema;
    static const RecordType type =
        RecordType::Make<TestItem>("TestItem", {Field<&TestItem::label, WireType::String>(0, "label"),
                                                Field<&TestItem::count, WireType::Int32>(1, "count")});
    return type;
}

inline const net::schema::RecordType& TestState::StaticType() {
    using namespace net::schema;
    // A map field names two wire types, Map and then that of its values: Ref for the records in
    // items, Int32 for the numbers in scores.
    static const RecordType type = RecordType::Make<TestState>(
        "TestState", {Field<&TestState::status, WireType::String>(0, "status"),
                      Field<&TestState::counter, WireType::Int32>(1, "counter"),
                      Field<&TestState::item, WireType::Ref>(2, "item"),
                      Field<&TestState::items, WireType::Map, WireType::Ref>(3, "items"),
                      Field<&TestState::scores, WireType::Map, WireType::Int32>(4, "scores"),
                      Field<&TestState::lastName, WireType::String>(5, "lastName")});
    return type;
}

} // namespace nettest
