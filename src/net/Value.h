// A decoded MessagePack value: what a room message (ROOM_DATA) carries.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <msgpack.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace net {

// nil, bool, int, double, string, binary, array or map. Maps keep their entries in wire order and
// may have keys of any type (room messages from JavaScript have string keys).
class Value {
public:
    enum class Type { Nil, Bool, Int, Double, String, Binary, Array, Map };

    Value() = default; // nil
    static Value Bool(bool value);
    static Value Int(std::int64_t value);
    static Value Double(double value);
    static Value String(std::string value);
    static Value Binary(std::vector<std::uint8_t> bytes);
    static Value Array(std::vector<Value> items = {});
    static Value Map(); // empty; fill with Insert

    // Decodes exactly one MessagePack value filling the whole buffer. On failure returns nothing
    // and sets `error`. Integers above INT64_MAX become doubles. The ext value d4 00 00 (what
    // JavaScript's undefined is encoded as) decodes as nil; any other ext type is an error.
    static std::optional<Value> Decode(std::span<const std::uint8_t> bytes, std::string& error);

    Type GetType() const { return _type; }
    bool IsNil() const { return _type == Type::Nil; }
    bool IsBool() const { return _type == Type::Bool; }
    bool IsInt() const { return _type == Type::Int; }
    bool IsDouble() const { return _type == Type::Double; }
    bool IsNumber() const { return _type == Type::Int || _type == Type::Double; }
    bool IsString() const { return _type == Type::String; }
    bool IsBinary() const { return _type == Type::Binary; }
    bool IsArray() const { return _type == Type::Array; }
    bool IsMap() const { return _type == Type::Map; }

    // Readers give the value, or the fallback when the type differs (ints read as doubles too).
    bool AsBool(bool fallback = false) const;
    std::int64_t AsInt(std::int64_t fallback = 0) const;
    double AsDouble(double fallback = 0.0) const;
    const std::string& AsString() const;               // empty unless a string
    const std::vector<std::uint8_t>& AsBinary() const; // empty unless binary

    // Arrays: item count and items. Maps: entry count, KeyAt/ValueAt by position.
    std::size_t Size() const;
    const Value& At(std::size_t index) const; // array item; nil when out of range
    const Value& KeyAt(std::size_t index) const;
    const Value& ValueAt(std::size_t index) const;
    // Map lookup by string key: the first entry with that key, or nullptr.
    const Value* Find(std::string_view key) const;

    // Builders for arrays and maps (no effect on other types).
    Value& Append(Value item);
    Value& Insert(Value key, Value value);

    // Compact JSON-like text for logs and tests: strings quoted, maps as {k: v}.
    std::string ToString() const;

    bool operator==(const Value& other) const = default;

private:
    Type _type = Type::Nil;
    bool _bool = false;
    std::int64_t _int = 0;
    double _double = 0.0;
    std::string _string;
    std::vector<std::uint8_t> _binary;
    std::vector<Value> _items; // array items, or map keys and values alternating
};

namespace detail {

// Packs a double as msgpack-cxx's pack_double would (whole values as integers) without its fault:
// its range check lets 2^64 through to a cast to uint64 that overflows (undefined behaviour), so a
// value that no integer holds (2^64 and above, +infinity) is written as a float64 here.
template <class Stream>
void PackDouble(msgpack::packer<Stream>& out, double value) {
    constexpr double TwoTo64 = 18446744073709551616.0;
    if (!(value >= TwoTo64)) {
        out.pack_double(value);
        return;
    }
    const auto bits = std::bit_cast<std::uint64_t>(value);
    char bytes[9];
    bytes[0] = static_cast<char>(0xcb);
    for (int i = 0; i < 8; ++i) {
        bytes[1 + i] = static_cast<char>(bits >> (56 - 8 * i));
    }
    out.pack_str_body(bytes, sizeof bytes); // appends the bytes as they are
}

} // namespace detail

} // namespace net

namespace msgpack {
MSGPACK_API_VERSION_NAMESPACE(MSGPACK_DEFAULT_API_NS) {
    namespace adaptor {

    // Lets a net::Value be sent as a room message payload.
    template <>
    struct pack<net::Value> {
        template <typename Stream>
        packer<Stream>& operator()(packer<Stream>& out, const net::Value& value) const {
            switch (value.GetType()) {
            case net::Value::Type::Nil:
                out.pack_nil();
                break;
            case net::Value::Type::Bool:
                out.pack(value.AsBool());
                break;
            case net::Value::Type::Int:
                out.pack(value.AsInt());
                break;
            case net::Value::Type::Double:
                net::detail::PackDouble(out, value.AsDouble());
                break;
            case net::Value::Type::String:
                out.pack(value.AsString());
                break;
            case net::Value::Type::Binary: {
                const auto& bytes = value.AsBinary();
                out.pack_bin(static_cast<std::uint32_t>(bytes.size()));
                out.pack_bin_body(reinterpret_cast<const char*>(bytes.data()),
                                  static_cast<std::uint32_t>(bytes.size()));
                break;
            }
            case net::Value::Type::Array:
                out.pack_array(static_cast<std::uint32_t>(value.Size()));
                for (std::size_t i = 0; i < value.Size(); ++i) {
                    (*this)(out, value.At(i));
                }
                break;
            case net::Value::Type::Map:
                out.pack_map(static_cast<std::uint32_t>(value.Size()));
                for (std::size_t i = 0; i < value.Size(); ++i) {
                    (*this)(out, value.KeyAt(i));
                    (*this)(out, value.ValueAt(i));
                }
                break;
            }
            return out;
        }
    };

    } // namespace adaptor
} // MSGPACK_API_VERSION_NAMESPACE
} // namespace msgpack
