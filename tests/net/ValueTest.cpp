// MessagePack values: decoding of every type, refusal of malformed input, packing back.
#include "net/Value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Checks net::Value against MessagePack written as hex text, which Hex turns into bytes. Accepted
// input is compared with values built by hand, or packed again with msgpack::pack and compared
// byte for byte; refused input must yield no value and a matching message in error. The last test
// builds a map directly and checks what the readers return for a missing key, an index out of
// range or another type.
std::vector<std::uint8_t> Hex(const std::string& hex) {
    std::vector<std::uint8_t> bytes;
    // Testing i + 1 avoids size() - 1, which would wrap round for an empty string, and ignores an
    // odd last digit.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

net::Value S(const char* text) {
    return net::Value::String(text);
}

TEST(Value, DecodesEveryMessagePackType) {
    // Integers of different widths decode to the same kind: d2ffff63c0 is 0xffff63c0 - 2^32 =
    // -40000. The uint64 maximum exceeds INT64_MAX, so a double is expected, where it rounds to
    // 2^64.
    const struct {
        const char* hex;
        net::Value expected;
    } cases[] = {
        {"c0", net::Value()},
        {"d40000", net::Value()}, // JavaScript undefined
        {"c2", net::Value::Bool(false)},
        {"c3", net::Value::Bool(true)},
        {"7f", net::Value::Int(127)},
        {"e0", net::Value::Int(-32)},
        {"cc80", net::Value::Int(128)},
        {"cd012c", net::Value::Int(300)},
        {"ce00010000", net::Value::Int(65536)},
        {"cf0000010000000000", net::Value::Int(1LL << 40)},
        {"cfffffffffffffffff", net::Value::Double(18446744073709551615.0)},
        {"d080", net::Value::Int(-128)},
        {"d18000", net::Value::Int(-32768)},
        {"d2ffff63c0", net::Value::Int(-40000)},
        {"d38000000000000000", net::Value::Int(INT64_MIN)},
        {"ca3f000000", net::Value::Double(0.5)},
        {"cb400c000000000000", net::Value::Double(3.5)},
        {"a3616263", S("abc")},
        {"d903616263", S("abc")},
        {"da0003616263", S("abc")},
        {"db00000003616263", S("abc")},
        {"c403010203", net::Value::Binary({1, 2, 3})},
        {"92a16101", net::Value::Array({S("a"), net::Value::Int(1)})},
        {"dc000100", net::Value::Array({net::Value::Int(0)})},
        {"82a16101a162c0", net::Value::Map().Insert(S("a"), net::Value::Int(1)).Insert(S("b"), net::Value())},
        {"de000101a178", net::Value::Map().Insert(net::Value::Int(1), S("x"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hex);
        std::string error;
        const auto bytes = Hex(c.hex);
        auto value = net::Value::Decode(bytes, error);
        ASSERT_TRUE(value) << error;
        EXPECT_EQ(*value, c.expected) << value->ToString();
    }
}

TEST(Value, RefusesMalformedInputWithAClearError) {
    // Declared lengths must be checked against the bytes that remain: dbffffffff61 claims
    // 4294967295 bytes and supplies one. In 0101 the first byte is already a whole value, so the
    // second is surplus.
    const struct {
        const char* hex;
        const char* error;
    } cases[] = {
        {"", "truncated at offset 0"},
        {"c1", "byte 0xc1 at offset 0"},
        {"cd01", "truncated"},
        {"a5616263", "string of 5 bytes runs past the end"},
        {"dbffffffff61", "string of 4294967295 bytes runs past the end"},
        {"dd7fffffff00", "array of 2147483647 bytes runs past the end"},
        {"df7fffffff00", "map of 2147483647 entries"},
        {"92", "array of 2 bytes runs past the end"},
        {"81a161", "truncated"},
        {"c7020100", "ext value of 2 bytes"},
        {"d70100000000000000000", "unsupported MessagePack ext type 1"},
        {"0101", "1 bytes after the value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hex);
        std::string error;
        const auto bytes = Hex(c.hex);
        EXPECT_FALSE(net::Value::Decode(bytes, error));
        EXPECT_NE(error.find("invalid MessagePack"), std::string::npos) << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    // The number of values is bounded, so one frame cannot cost unbounded memory.
    std::vector<std::uint8_t> many = {0xdd, 0x00, 0x10, 0x00, 0x00};
    // The header claims 0x100000 = 1048576 elements and the resize supplies a zero byte for each,
    // so the array is complete and the limit on values is what refuses it.
    many.resize(many.size() + 0x100000, 0x00);
    std::string manyError;
    EXPECT_FALSE(net::Value::Decode(many, manyError));
    EXPECT_NE(manyError.find("more than 1000000 values"), std::string::npos) << manyError;
    // Nesting is bounded, so hostile input cannot exhaust the stack.
    std::vector<std::uint8_t> deep(100000, 0x91);
    // The final zero fills the innermost of 100000 one-element arrays, so the input is well formed
    // and depth alone is the reason to refuse it.
    deep.push_back(0x00);
    std::string error;
    EXPECT_FALSE(net::Value::Decode(deep, error));
    EXPECT_NE(error.find("nesting deeper than"), std::string::npos) << error;
}

// Adjacent literals join, so the first lines up to a comma are one message. The inputs must
// already use the packer's own forms: cc01 would decode to 1 and come back as 01.
TEST(Value, PacksBackToTheSameBytes) {
    // The forms JavaScript's encoder writes: smallest integers, float64 for non-integers.
    const char* hexes[] = {"93"
                           "0d"
                           "a9"
                           "49502d655f6e4d6868"
                           "82"
                           "a7"
                           "636f6d6d616e64"
                           "a5"
                           "7265616479"
                           "ac"
                           "636f6d6d616e64496e646578"
                           "00",
                           "81a46172677381a576616c7565cd012c", "93c0c3cb3fe0000000000000", "91d2ffff63c0",
                           "c403010203"};
    for (const char* hex : hexes) {
        SCOPED_TRACE(hex);
        std::string error;
        const auto bytes = Hex(hex);
        auto value = net::Value::Decode(bytes, error);
        ASSERT_TRUE(value) << error;
        msgpack::sbuffer buffer;
        msgpack::pack(buffer, *value);
        EXPECT_EQ(std::vector<std::uint8_t>(buffer.data(), buffer.data() + buffer.size()), bytes);
    }
}

// Whole doubles that fit an integer are packed as one: 2^64 - 2048, the largest double below 2^64,
// becomes cf with fffffffffffff800. 2^64 itself is one above the uint64 maximum and stays float64.
TEST(Value, PacksDoublesNoIntegerHoldsAsFloat64) {
    // uint64 max decodes to the double 2^64: no integer holds it, and msgpack-cxx's own packing of
    // it casts out of range (undefined behaviour).
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"cfffffffffffffffff", "cb43f0000000000000"}, // uint64 max, read as 2^64
        {"cb43f0000000000000", "cb43f0000000000000"}, // 2^64
        {"cb4400000000000000", "cb4400000000000000"}, // 2^65
        {"cb7ff0000000000000", "cb7ff0000000000000"}, // +infinity
        {"cbfff0000000000000", "cbfff0000000000000"}, // -infinity
        {"cbc3e0000000000000", "d38000000000000000"}, // -2^63: int64 min
        {"cb43efffffffffffff", "cffffffffffffff800"}, // the largest double below 2^64: a uint64
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        std::string error;
        auto value = net::Value::Decode(Hex(c.in), error);
        ASSERT_TRUE(value) << error;
        msgpack::sbuffer buffer;
        // The value is packed as an array element, so the expected bytes begin with 91, the header
        // of a one-element array.
        msgpack::pack(buffer, net::Value::Array().Append(*value));
        EXPECT_EQ(std::vector<std::uint8_t>(buffer.data(), buffer.data() + buffer.size()),
                  Hex(std::string("91") + c.out));
    }
}

TEST(Value, ReadersFallBackOnOtherTypes) {
    const net::Value map = net::Value::Map().Insert(S("n"), net::Value::Int(4)).Insert(S("n"), S("second"));
    EXPECT_EQ(map.Find("n")->AsInt(), 4) << "the first entry of a repeated key wins";
    // Find gives a null pointer for a missing key, which must be tested before use, whereas At and
    // ValueAt give a nil value.
    EXPECT_EQ(map.Find("missing"), nullptr);
    EXPECT_EQ(map.Find("n")->AsString(), "");
    EXPECT_EQ(map.Find("n")->AsDouble(), 4.0);
    EXPECT_EQ(S("x").AsInt(-1), -1);
    EXPECT_TRUE(map.At(0).IsNil());
    EXPECT_TRUE(map.ValueAt(9).IsNil());
    // Insert keeps both entries of the repeated key, and ToString shows them in insertion order.
    EXPECT_EQ(map.ToString(), "{\"n\":4,\"n\":\"second\"}");
}

} // namespace
