// MessagePack decoding into net::Value, bounds-checked, with allocation bounded by the input size.
#include "Value.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace net {

namespace {

constexpr int MaxDepth = 64;               // deeper nesting is refused rather than risking the stack
constexpr std::size_t MaxValues = 1000000; // values in one message; bounds the memory a frame can cost
constexpr std::size_t MaxReserve = 4096;   // items reserved up front, whatever count a header claims

// Walks the buffer once with a single cursor. ReadValue and the container readers call each other
// recursively, and a false return means Fail has already recorded why, so callers just pass it up.
class Reader {
public:
    Reader(std::span<const std::uint8_t> bytes, std::string& error) : _bytes(bytes), _error(error) {}

    // Picks the decoding from the first byte and writes `out` only on success. The outermost value
    // has depth 0 and array and map contents one more than their container, so depth 64 still
    // decodes and depth 65 is refused.
    bool ReadValue(Value& out, int depth) {
        if (depth > MaxDepth) {
            return Fail("nesting deeper than " + std::to_string(MaxDepth));
        }
        // The count runs over the whole message, map keys and nested items included, and is never
        // reset per container. A one-byte nil still costs a full Value in memory, so the input
        // size alone would be a loose bound.
        if (++_values > MaxValues) {
            return Fail("more than " + std::to_string(MaxValues) + " values");
        }
        std::uint8_t type = 0;
        if (!Byte(type)) {
            return false;
        }
        // Types up to 0x7f are the number itself, 0 to 127.
        if (type <= 0x7f) {
            out = Value::Int(type);
            return true;
        }
        // Read as a signed byte, 0xe0 to 0xff are -32 to -1; 0xff gives -1.
        if (type >= 0xe0) {
            out = Value::Int(static_cast<std::int8_t>(type));
            return true;
        }
        // The low four bits hold the entry count: 0x82 is a map of two entries.
        if ((type & 0xf0) == 0x80) {
            return ReadMap(out, type & 0x0f, depth);
        }
        if ((type & 0xf0) == 0x90) {
            return ReadArray(out, type & 0x0f, depth);
        }
        // Five bits of length here, so 0xa3 announces a string of 3 bytes and the longest short
        // form has 31.
        if ((type & 0xe0) == 0xa0) {
            return ReadString(out, type & 0x1f);
        }
        std::uint64_t n = 0;
        switch (type) {
        case 0xc0:
            out = Value();
            return true;
        case 0xc2:
        case 0xc3:
            out = Value::Bool(type == 0xc3);
            return true;
        case 0xc4:
        case 0xc5:
        case 0xc6:
            // The type selects the width of the length field: 0xc4 gives 1 byte, 0xc5 gives 2,
            // 0xc6 gives 4. The && matters, because `n` is the length only after Unsigned has
            // succeeded.
            return Unsigned(1 << (type - 0xc4), n) && ReadBinary(out, n);
        case 0xc7:
        case 0xc8:
        case 0xc9:
            return Unsigned(1 << (type - 0xc7), n) && ReadExt(out, n);
        case 0xca: {
            std::uint64_t bits = 0;
            if (!Unsigned(4, bits)) {
                return false;
            }
            out = Value::Double(std::bit_cast<float>(static_cast<std::uint32_t>(bits)));
            return true;
        }
        case 0xcb: {
            std::uint64_t bits = 0;
            if (!Unsigned(8, bits)) {
                return false;
            }
            out = Value::Double(std::bit_cast<double>(bits));
            return true;
        }
        case 0xcc:
        case 0xcd:
        case 0xce:
        case 0xcf:
            if (!Unsigned(1 << (type - 0xcc), n)) {
                return false;
            }
            // Value has no unsigned kind. Above INT64_MAX the number becomes a double and may lose
            // low digits: 2^64 - 1 turns into 2^64.
            if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                out = Value::Double(static_cast<double>(n));
            } else {
                out = Value::Int(static_cast<std::int64_t>(n));
            }
            return true;
        case 0xd0:
        case 0xd1:
        case 0xd2:
        case 0xd3: {
            const int width = 1 << (type - 0xd0);
            if (!Unsigned(width, n)) {
                return false;
            }
            // Sign-extend from the encoded width.
            const int shift = 64 - 8 * width;
            // The left shift is done unsigned, then the signed right shift copies the sign bit
            // down. For the bytes d0 fe, n is 0xfe and shift is 56, which gives -2; at width 8 the
            // shift is 0 and nothing changes.
            out = Value::Int(static_cast<std::int64_t>(n << shift) >> shift);
            return true;
        }
        case 0xd4:
        case 0xd5:
        case 0xd6:
        case 0xd7:
        case 0xd8:
            // These types carry no length field; the type itself implies 1, 2, 4, 8 or 16 bytes,
            // so 0xd8 means 1 << 4 = 16.
            return ReadExt(out, std::uint64_t{1} << (type - 0xd4));
        case 0xd9:
        case 0xda:
        case 0xdb:
            return Unsigned(1 << (type - 0xd9), n) && ReadString(out, n);
        case 0xdc:
        case 0xdd:
            // Arrays and maps have no one-byte count form, so the widths start at 2: 0xdc reads 2
            // bytes, 0xdd reads 4.
            return Unsigned(2 << (type - 0xdc), n) && ReadArray(out, n, depth);
        case 0xde:
        case 0xdf:
            return Unsigned(2 << (type - 0xde), n) && ReadMap(out, n, depth);
        // Only 0xc1 gets here, as the other types are handled above. Byte has already moved past
        // it, hence `_pos - 1` in the message.
        default: {
            char text[96];
            std::snprintf(text, sizeof text, "byte 0x%02x at offset %zu is not a MessagePack type", type,
                          _pos - 1);
            return Fail(text);
        }
        }
    }

    std::size_t Position() const { return _pos; }
    std::size_t Remaining() const { return _bytes.size() - _pos; }

    // Keeps the first message and returns false, so a caller can fail in one statement. This
    // relies on the error string being empty at the start, which Decode sees to.
    bool Fail(const std::string& text) {
        if (_error.empty()) {
            _error = text;
        }
        return false;
    }

private:
    bool Byte(std::uint8_t& out) {
        if (_pos >= _bytes.size()) {
            return Fail("truncated at offset " + std::to_string(_pos));
        }
        out = _bytes[_pos++];
        return true;
    }

    // Big-endian unsigned of 1, 2, 4 or 8 bytes.
    bool Unsigned(int width, std::uint64_t& out) {
        // Checking the full width first lets the loop index without further checks and leaves the
        // cursor at the start of a truncated number.
        if (Remaining() < static_cast<std::size_t>(width)) {
            return Fail("truncated at offset " + std::to_string(_pos));
        }
        out = 0;
        for (int i = 0; i < width; ++i) {
            // The bytes 01 2c build up as 0x01, then 0x012c, which is 300.
            out = (out << 8) | _bytes[_pos++];
        }
        return true;
    }

    // Compares with what is left instead of adding `count` to the position, since a huge count
    // could wrap that sum around and pass.
    bool Need(std::uint64_t count, const char* what) {
        if (count > Remaining()) {
            return Fail(std::string(what) + " of " + std::to_string(count) +
                        " bytes runs past the end at offset " + std::to_string(_pos));
        }
        return true;
    }

    // Takes the bytes as they are, with no UTF-8 check; zero bytes inside the string are kept
    // because the length is passed explicitly.
    bool ReadString(Value& out, std::uint64_t length) {
        if (!Need(length, "string")) {
            return false;
        }
        out = Value::String(std::string(reinterpret_cast<const char*>(_bytes.data() + _pos), length));
        _pos += length;
        return true;
    }

    bool ReadBinary(Value& out, std::uint64_t length) {
        if (!Need(length, "binary")) {
            return false;
        }
        out = Value::Binary(
            std::vector<std::uint8_t>(_bytes.begin() + static_cast<std::ptrdiff_t>(_pos),
                                      _bytes.begin() + static_cast<std::ptrdiff_t>(_pos + length)));
        _pos += length;
        return true;
    }

    // The ext type byte follows the length and is not counted in it, so it is read before Need
    // checks the payload.
    bool ReadExt(Value& out, std::uint64_t length) {
        std::uint8_t extType = 0;
        if (!Byte(extType) || !Need(length, "ext value")) {
            return false;
        }
        // The payload byte is skipped without being looked at, and the longer spelling c7 01 00 xx
        // is accepted as well as d4 00 xx.
        if (extType == 0 && length == 1) {
            _pos += length; // JavaScript undefined
            out = Value();
            return true;
        }
        // Ext types are signed in MessagePack, so the byte 0xff is reported as -1.
        return Fail("unsupported MessagePack ext type " +
                    std::to_string(static_cast<int>(static_cast<std::int8_t>(extType))));
    }

    bool ReadArray(Value& out, std::uint64_t count, int depth) {
        // Every item takes at least one byte, so a count past the end is refused before allocating.
        if (!Need(count, "array")) {
            return false;
        }
        std::vector<Value> items;
        // A Value is far larger than the one byte an item may take, so reserving the full claimed
        // count would let a short nested header cost much memory. Beyond the cap the vector grows
        // as items really arrive.
        items.reserve(std::min<std::uint64_t>(count, MaxReserve));
        for (std::uint64_t i = 0; i < count; ++i) {
            Value item;
            if (!ReadValue(item, depth + 1)) {
                return false;
            }
            items.push_back(std::move(item));
        }
        out = Value::Array(std::move(items));
        return true;
    }

    bool ReadMap(Value& out, std::uint64_t count, int depth) {
        // An entry needs at least two bytes, one for the key and one for the value: with 5 bytes
        // left, at most 2 entries fit. Dividing the remainder avoids an overflow that doubling the
        // count could cause.
        if (count > Remaining() / 2) {
            return Fail("map of " + std::to_string(count) + " entries runs past the end at offset " +
                        std::to_string(_pos));
        }
        Value map = Value::Map();
        for (std::uint64_t i = 0; i < count; ++i) {
            Value key;
            Value value;
            // The key must be read before the value, as on the wire; || keeps that order and stops
            // at the first failure.
            if (!ReadValue(key, depth + 1) || !ReadValue(value, depth + 1)) {
                return false;
            }
            // Insert appends without comparing keys, so duplicates survive in wire order and Find
            // returns the first.
            map.Insert(std::move(key), std::move(value));
        }
        out = std::move(map);
        return true;
    }

    std::span<const std::uint8_t> _bytes;
    std::string& _error;
    std::size_t _pos = 0;
    std::size_t _values = 0;
};

// Gives the accessors something to refer to on a miss. The object is static, so the returned
// reference stays valid after the Value that was asked is gone.
const Value& NilValue() {
    static const Value nil;
    return nil;
}

void AppendJsonString(std::string& out, const std::string& text) {
    out += '"';
    // The unsigned type matters: with a signed char, bytes from 0x80 up would be negative, pass
    // the `c < 0x20` test and be escaped instead of copied.
    for (unsigned char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

} // namespace

// The factories set the type and its own member and leave the others at their defaults. The
// defaulted operator== compares all members, so it depends on this; it also makes Int(1) and
// Double(1.0) unequal.
Value Value::Bool(bool value) {
    Value v;
    v._type = Type::Bool;
    v._bool = value;
    return v;
}

Value Value::Int(std::int64_t value) {
    Value v;
    v._type = Type::Int;
    v._int = value;
    return v;
}

Value Value::Double(double value) {
    Value v;
    v._type = Type::Double;
    v._double = value;
    return v;
}

Value Value::String(std::string value) {
    Value v;
    v._type = Type::String;
    v._string = std::move(value);
    return v;
}

Value Value::Binary(std::vector<std::uint8_t> bytes) {
    Value v;
    v._type = Type::Binary;
    v._binary = std::move(bytes);
    return v;
}

Value Value::Array(std::vector<Value> items) {
    Value v;
    v._type = Type::Array;
    v._items = std::move(items);
    return v;
}

Value Value::Map() {
    Value v;
    v._type = Type::Map;
    return v;
}

// Clears `error` first because Fail does not replace an existing text. An empty buffer fails as
// truncated at offset 0.
std::optional<Value> Value::Decode(std::span<const std::uint8_t> bytes, std::string& error) {
    error.clear();
    Reader reader(bytes, error);
    Value value;
    if (!reader.ReadValue(value, 0)) {
        error = "invalid MessagePack: " + error;
        return std::nullopt;
    }
    if (reader.Remaining() != 0) {
        error = "invalid MessagePack: " + std::to_string(reader.Remaining()) + " bytes after the value";
        return std::nullopt;
    }
    return value;
}

bool Value::AsBool(bool fallback) const {
    return _type == Type::Bool ? _bool : fallback;
}

// Doubles are not converted, not even whole ones, so an integer above INT64_MAX, decoded as a
// double, yields the fallback here.
std::int64_t Value::AsInt(std::int64_t fallback) const {
    return _type == Type::Int ? _int : fallback;
}

// Integers beyond 2^53 in magnitude may be rounded by the conversion.
double Value::AsDouble(double fallback) const {
    if (_type == Type::Double) {
        return _double;
    }
    return _type == Type::Int ? static_cast<double>(_int) : fallback;
}

const std::string& Value::AsString() const {
    static const std::string empty;
    return _type == Type::String ? _string : empty;
}

const std::vector<std::uint8_t>& Value::AsBinary() const {
    return _binary;
}

// A map stores two items per entry, hence the half. Strings and binaries report 0, not their
// length.
std::size_t Value::Size() const {
    if (_type == Type::Array) {
        return _items.size();
    }
    return _type == Type::Map ? _items.size() / 2 : 0;
}

const Value& Value::At(std::size_t index) const {
    return _type == Type::Array && index < _items.size() ? _items[index] : NilValue();
}

const Value& Value::KeyAt(std::size_t index) const {
    return _type == Type::Map && index < Size() ? _items[2 * index] : NilValue();
}

const Value& Value::ValueAt(std::size_t index) const {
    return _type == Type::Map && index < Size() ? _items[2 * index + 1] : NilValue();
}

// Linear search that skips keys of other types. The pointer leads into `_items`, so a later Insert
// on this map may invalidate it.
const Value* Value::Find(std::string_view key) const {
    for (std::size_t i = 0; i < Size() && _type == Type::Map; ++i) {
        const Value& k = _items[2 * i];
        if (k._type == Type::String && k._string == key) {
            return &_items[2 * i + 1];
        }
    }
    return nullptr;
}

Value& Value::Append(Value item) {
    if (_type == Type::Array) {
        _items.push_back(std::move(item));
    }
    return *this;
}

// Pushing both halves together keeps `_items` even, which Size, KeyAt and ValueAt rely on.
Value& Value::Insert(Value key, Value value) {
    if (_type == Type::Map) {
        _items.push_back(std::move(key));
        _items.push_back(std::move(value));
    }
    return *this;
}

std::string Value::ToString() const {
    std::string out;
    switch (_type) {
    case Type::Nil:
        return "null";
    case Type::Bool:
        return _bool ? "true" : "false";
    case Type::Int:
        return std::to_string(_int);
    case Type::Double: {
        // JSON has no notation for NaN or infinity, so they print like nil.
        if (!std::isfinite(_double)) {
            return "null";
        }
        char text[32];
        // 17 significant digits are enough to restore the exact double. Whole values show no
        // decimal point: 1.0 prints as 1.
        std::snprintf(text, sizeof text, "%.17g", _double);
        return text;
    }
    case Type::String:
        AppendJsonString(out, _string);
        return out;
    case Type::Binary:
        return "<" + std::to_string(_binary.size()) + " bytes>";
    case Type::Array:
        out = "[";
        for (std::size_t i = 0; i < _items.size(); ++i) {
            if (i > 0) {
                out += ',';
            }
            out += _items[i].ToString();
        }
        return out + "]";
    case Type::Map:
        out = "{";
        for (std::size_t i = 0; i < Size(); ++i) {
            const Value& key = _items[2 * i];
            if (i > 0) {
                out += ',';
            }
            if (key.IsString()) {
                out += key.ToString();
            } else {
                // Keys that are not strings get quotes added, so the integer key 5 prints as "5";
                // string keys bring their own from AppendJsonString.
                out += '"';
                out += key.ToString();
                out += '"';
            }
            out += ':';
            out += _items[2 * i + 1].ToString();
        }
        return out + "}";
    }
    return out;
}

} // namespace net
