// Internal: bounds-checked reads of the schema wire format (little-endian, msgpack-like tags).
#pragma once

#include "WireType.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace net::schema::detail {

inline constexpr std::uint8_t EndOfStructure = 0xC1;
inline constexpr std::uint8_t Nil = 0xC0;
inline constexpr std::uint8_t IndexChange = 0xD4;
inline constexpr std::uint8_t TypeId = 0xD5;

// A primitive as read from the wire: integers in `integer` (uint64 bit-cast), reals in `real`, text
// as a view into the frame.
struct Scalar {
    std::int64_t integer = 0;
    double real = 0.0;
    std::string_view text;
    bool isInteger = true; // for numbers: the value is a whole number held in `integer`
};

// The result of a failed read, for the error message.
enum class ReadFailure : std::uint8_t { None, Truncated, NotText, NotNumber };

class WireReader {
public:
    explicit WireReader(std::span<const std::uint8_t> bytes) : _data(bytes.data()), _size(bytes.size()) {}

    bool AtEnd() const { return _pos >= _size; }
    std::uint8_t Peek() const { return _data[_pos]; }
    std::uint8_t At(std::size_t position) const { return _data[position]; }
    std::size_t Position() const { return _pos; }
    std::size_t Size() const { return _size; }
    std::size_t Left() const { return _size - _pos; }
    void Skip(std::size_t count) { _pos += count; }
    ReadFailure Failure() const { return _failure; }

    static bool IsTextHeader(std::uint8_t b) { return (b >= 0xA0 && b <= 0xBF) || (b >= 0xD9 && b <= 0xDB); }
    static bool IsNumberHeader(std::uint8_t b) { return b < 0x80 || (b >= 0xCA && b <= 0xD3); }

    // Reads one primitive of the given wire type.
    bool ReadPrimitive(WireType type, Scalar& out) {
        switch (type) {
        case WireType::String:
            return ReadPrimitiveOf<WireType::String>(out);
        case WireType::Number:
            return ReadPrimitiveOf<WireType::Number>(out);
        case WireType::Boolean:
            return ReadPrimitiveOf<WireType::Boolean>(out);
        case WireType::Int8:
            return ReadPrimitiveOf<WireType::Int8>(out);
        case WireType::Uint8:
            return ReadPrimitiveOf<WireType::Uint8>(out);
        case WireType::Int16:
            return ReadPrimitiveOf<WireType::Int16>(out);
        case WireType::Uint16:
            return ReadPrimitiveOf<WireType::Uint16>(out);
        case WireType::Int32:
            return ReadPrimitiveOf<WireType::Int32>(out);
        case WireType::Uint32:
            return ReadPrimitiveOf<WireType::Uint32>(out);
        case WireType::Int64:
            return ReadPrimitiveOf<WireType::Int64>(out);
        case WireType::Uint64:
            return ReadPrimitiveOf<WireType::Uint64>(out);
        case WireType::Float32:
            return ReadPrimitiveOf<WireType::Float32>(out);
        case WireType::Float64:
            return ReadPrimitiveOf<WireType::Float64>(out);
        default:
            return false;
        }
    }

    // The same for a wire type known at compile time (a caller that has switched on the type
    // already reads without a second switch); any other type fails.
    template <WireType Type>
    [[gnu::always_inline]] inline bool ReadPrimitiveOf(Scalar& out) {
        if constexpr (Type == WireType::String) {
            return ReadText(out.text);
        } else if constexpr (Type == WireType::Number) {
            return ReadNumber(out);
        } else if constexpr (Type == WireType::Boolean) {
            return ReadFixed<std::uint8_t>(out,
                                           [](std::uint8_t v) { return static_cast<std::int64_t>(v != 0); });
        } else if constexpr (Type == WireType::Int8) {
            return ReadFixed<std::int8_t>(out);
        } else if constexpr (Type == WireType::Uint8) {
            return ReadFixed<std::uint8_t>(out);
        } else if constexpr (Type == WireType::Int16) {
            return ReadFixed<std::int16_t>(out);
        } else if constexpr (Type == WireType::Uint16) {
            return ReadFixed<std::uint16_t>(out);
        } else if constexpr (Type == WireType::Int32) {
            return ReadFixed<std::int32_t>(out);
        } else if constexpr (Type == WireType::Uint32) {
            return ReadFixed<std::uint32_t>(out);
        } else if constexpr (Type == WireType::Int64) {
            return ReadFixed<std::int64_t>(out);
        } else if constexpr (Type == WireType::Uint64) {
            return ReadFixed<std::uint64_t>(out);
        } else if constexpr (Type == WireType::Float32) {
            std::uint32_t bits = 0;
            if (!ReadLittle(bits)) {
                return false;
            }
            float value = 0;
            std::memcpy(&value, &bits, sizeof value);
            out.real = value;
            return true;
        } else if constexpr (Type == WireType::Float64) {
            std::uint64_t bits = 0;
            if (!ReadLittle(bits)) {
                return false;
            }
            std::memcpy(&out.real, &bits, sizeof out.real);
            return true;
        } else {
            (void)out;
            return false;
        }
    }

    // The string header of the state format (lengths little-endian), then the UTF-8 bytes.
    [[gnu::always_inline]] inline bool ReadText(std::string_view& out) {
        if (_pos < _size && (_data[_pos] & 0xE0U) == 0xA0U) { // the common short form, inline
            const std::size_t length = _data[_pos] & 0x1FU;
            if (length < _size - _pos) {
                out = std::string_view(reinterpret_cast<const char*>(_data + _pos + 1), length);
                _pos += 1 + length;
                return true;
            }
        }
        return ReadTextLong(out);
    }

    // The variable-length `number` type.
    [[gnu::always_inline]] inline bool ReadNumber(Scalar& out) {
        if (_pos < _size && _data[_pos] < 0x80) { // a positive fixint, inline
            SetInteger(out, _data[_pos++]);
            return true;
        }
        return ReadNumberLong(out);
    }

    // A `number` that must be a whole number >= 0 (map counts, key indexes).
    [[gnu::always_inline]] inline bool ReadCount(std::uint64_t& out) {
        if (_pos < _size && _data[_pos] < 0x80) {
            out = _data[_pos++];
            return true;
        }
        Scalar value;
        if (!ReadNumberLong(value)) {
            return false;
        }
        if (!value.isInteger || value.integer < 0) {
            return Fail(ReadFailure::NotNumber);
        }
        out = static_cast<std::uint64_t>(value.integer);
        return true;
    }

    template <class T>
    bool ReadLittle(T& out) {
        if (Left() < sizeof(T)) {
            return Fail(ReadFailure::Truncated);
        }
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            value |= static_cast<std::uint64_t>(_data[_pos + i]) << (8 * i);
        }
        _pos += sizeof(T);
        out = static_cast<T>(value);
        return true;
    }

private:
    // Every text form, and the failures.
    [[gnu::noinline]] bool ReadTextLong(std::string_view& out) {
        if (AtEnd()) {
            return Fail(ReadFailure::Truncated);
        }
        const std::uint8_t b = _data[_pos];
        std::uint64_t length = 0;
        if (b >= 0xA0 && b <= 0xBF) {
            ++_pos;
            length = b & 0x1FU;
        } else if (b == 0xD9) {
            ++_pos;
            std::uint8_t n = 0;
            if (!ReadLittle(n)) {
                return false;
            }
            length = n;
        } else if (b == 0xDA) {
            ++_pos;
            std::uint16_t n = 0;
            if (!ReadLittle(n)) {
                return false;
            }
            length = n;
        } else if (b == 0xDB) {
            ++_pos;
            std::uint32_t n = 0;
            if (!ReadLittle(n)) {
                return false;
            }
            length = n;
        } else {
            return Fail(ReadFailure::NotText);
        }
        if (length > Left()) {
            return Fail(ReadFailure::Truncated);
        }
        out = std::string_view(reinterpret_cast<const char*>(_data + _pos), static_cast<std::size_t>(length));
        _pos += static_cast<std::size_t>(length);
        return true;
    }

    // Every number form, and the failures.
    [[gnu::noinline]] bool ReadNumberLong(Scalar& out) {
        if (AtEnd()) {
            return Fail(ReadFailure::Truncated);
        }
        const std::uint8_t b = _data[_pos];
        if (b < 0x80 || b >= 0xE0) {
            ++_pos;
            SetInteger(out, static_cast<std::int8_t>(b));
            return true;
        }
        switch (b) {
        case 0xCA: {
            ++_pos;
            std::uint32_t bits = 0;
            if (!ReadLittle(bits)) {
                return false;
            }
            float value = 0;
            std::memcpy(&value, &bits, sizeof value);
            SetReal(out, value);
            return true;
        }
        case 0xCB: {
            ++_pos;
            std::uint64_t bits = 0;
            if (!ReadLittle(bits)) {
                return false;
            }
            double value = 0;
            std::memcpy(&value, &bits, sizeof value);
            SetReal(out, value);
            return true;
        }
        case 0xCC:
            return ReadTagged<std::uint8_t>(out);
        case 0xCD:
            return ReadTagged<std::uint16_t>(out);
        case 0xCE:
            return ReadTagged<std::uint32_t>(out);
        case 0xCF: {
            ++_pos;
            std::uint64_t value = 0;
            if (!ReadLittle(value)) {
                return false;
            }
            if (value > static_cast<std::uint64_t>(INT64_MAX)) {
                SetReal(out, static_cast<double>(value));
            } else {
                SetInteger(out, static_cast<std::int64_t>(value));
            }
            return true;
        }
        case 0xD0:
            return ReadTagged<std::int8_t>(out);
        case 0xD1:
            return ReadTagged<std::int16_t>(out);
        case 0xD2:
            return ReadTagged<std::int32_t>(out);
        case 0xD3:
            return ReadTagged<std::int64_t>(out);
        default:
            return Fail(ReadFailure::NotNumber);
        }
    }

    bool Fail(ReadFailure failure) {
        _failure = failure;
        return false;
    }
    static void SetInteger(Scalar& out, std::int64_t value) {
        out.integer = value;
        out.real = static_cast<double>(value);
        out.isInteger = true;
    }
    static void SetReal(Scalar& out, double value) {
        out.real = value;
        out.isInteger = false;
        out.integer = 0;
    }
    template <class T>
    bool ReadTagged(Scalar& out) {
        ++_pos;
        T value{};
        if (!ReadLittle(value)) {
            return false;
        }
        SetInteger(out, static_cast<std::int64_t>(value));
        return true;
    }
    template <class T>
    bool ReadFixed(Scalar& out) {
        T value{};
        if (!ReadLittle(value)) {
            return false;
        }
        // NOLINTNEXTLINE(bugprone-signed-char-misuse): an int8 value extends its sign, as it should
        out.integer = static_cast<std::int64_t>(value);
        return true;
    }
    template <class T, class Convert>
    bool ReadFixed(Scalar& out, Convert convert) {
        T value{};
        if (!ReadLittle(value)) {
            return false;
        }
        out.integer = convert(value);
        return true;
    }

    const std::uint8_t* _data;
    std::size_t _size;
    std::size_t _pos = 0;
    ReadFailure _failure = ReadFailure::None;
};

// The byte width of a fixed-width number type, 0 for the others.
constexpr std::size_t FixedWidth(WireType type) {
    switch (type) {
    case WireType::Int8:
    case WireType::Uint8:
        return 1;
    case WireType::Int16:
    case WireType::Uint16:
        return 2;
    case WireType::Int32:
    case WireType::Uint32:
    case WireType::Float32:
        return 4;
    case WireType::Int64:
    case WireType::Uint64:
    case WireType::Float64:
        return 8;
    default:
        return 0;
    }
}

// What a c0 where a map's value is expected means, by the map's value type: the one place the rule
// is written.
// - Records, text, number, boolean, int8 and uint8: a removal. No value of the first four starts
//   with c0; in a one-byte map c0 would also be -64 (or 192), but both readings take one byte, so the
//   bytes cannot tell, and the encoder does send removals there (a key cleared and deleted comes as
//   its index, or its name for a key the client never saw, followed by c0). The game keeps no count
//   or level of -64, so the removal is the reading, as the reference decoder has it.
// - Wider fixed-width numbers: the removal marker or the first byte of a value (4800 as int32 is
//   c0 12 00 00); the decoder tries the likelier reading first and the other when the frame does
//   not decode.
enum class NilMeaning : std::uint8_t { Removal, Either };
constexpr NilMeaning NilInMap(WireType valueType) {
    return FixedWidth(valueType) <= 1 ? NilMeaning::Removal : NilMeaning::Either;
}

} // namespace net::schema::detail
