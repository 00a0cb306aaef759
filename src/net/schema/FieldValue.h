// A non-owning view of one decoded value, as notifications and the generic tree walk report it.
#pragma once

#include <cstdint>
#include <string_view>

namespace net::schema {

class Record;
class MapBase;

// What a notification or Record::GetField reports for a field or map entry. Text views stay valid
// until the end of the notification round they were passed to (or until the next decode for
// GetField). Record and map pointers stay valid as long as the record tree holds them.
// NOLINTNEXTLINE(cppcoreguidelines-pro-type-member-init): the union starts with `integer` set to 0
struct FieldValue {
    enum class Kind : std::uint8_t {
        None,     // no value: never assigned, or a ref set to null
        Boolean,  // `boolean`
        Integer,  // every signed or unsigned integer type up to int64 and uint32
        Unsigned, // uint64
        Real,     // float32, float64 and number
        Text,     // `text`
        Record,   // `record`: a child record (the same object before and after an in-place update)
        Map,      // `map`: a map field (always the same object; maps are updated in place)
    };

    Kind kind = Kind::None;
    union { // the member named by `kind` (text has its own)
        std::int64_t integer = 0;
        bool boolean;
        std::uint64_t unsignedInteger;
        double real;
        const Record* record;
        const MapBase* map;
    };
    std::string_view text;

    bool IsNone() const { return kind == Kind::None; }
    // The value as a 32-bit integer (0 unless Integer, Unsigned, Real or Boolean).
    std::int32_t AsInt32() const;
    double AsDouble() const;
    bool AsBool() const { return kind == Kind::Boolean ? boolean : AsDouble() != 0.0; }
    // The text, or an empty view when the value is not text.
    std::string_view AsText() const { return kind == Kind::Text ? text : std::string_view(); }
};

} // namespace net::schema
