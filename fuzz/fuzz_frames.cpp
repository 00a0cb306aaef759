// libFuzzer target: server frames through the frame parser, room messages through the MessagePack
// reader, state payloads through a small record tree, as a room handles them.
//
// Input: frames, each a 2-byte little-endian length and then that many bytes (the last frame is
// cut at the end of the input).
#include "net/FrameParser.h"
#include "net/Value.h"
#include "net/schema/StateDecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace net::schema;

// The leaf record. FuzzState holds it both as a direct field and as a map's values, so one small
// type puts both kinds of record reference before the decoder.
class FuzzItem : public Record {
public:
    std::string label;
    std::int32_t count = 0;
    static const RecordType& StaticType() {
        // A function-local static, so the description is built once, on the first call, and later
        // inputs reuse it.
        static const RecordType type =
            RecordType::Make<FuzzItem>("FuzzItem", {Field<&FuzzItem::label, WireType::String>(0, "label"),
                                                    Field<&FuzzItem::count, WireType::Int32>(1, "count")});
        return type;
    }
    const RecordType& Type() const override { return StaticType(); }
};

// Mixes text, an integer, a nested record, a map of records and a map of plain integers, so that
// one input can reach the decoder's handling of each shape.
class FuzzState : public Record {
public:
    std::string status;
    std::int32_t counter = 0;
    FuzzItem item;
    MapSchema<FuzzItem> items;
    MapSchema<std::int32_t> scores;
    std::string lastName;
    static const RecordType& StaticType() {
        static const RecordType type = RecordType::Make<FuzzState>(
            "FuzzState", {Field<&FuzzState::status, WireType::String>(0, "status"),
                          Field<&FuzzState::counter, WireType::Int32>(1, "counter"),
                          Field<&FuzzState::item, WireType::Ref>(2, "item"),
                          Field<&FuzzState::items, WireType::Map, WireType::Ref>(3, "items"),
                          Field<&FuzzState::scores, WireType::Map, WireType::Int32>(4, "scores"),
                          Field<&FuzzState::lastName, WireType::String>(5, "lastName")});
        return type;
    }
    const RecordType& Type() const override { return StaticType(); }
};

// Copies the bytes out because the sbuffer frees its storage on return; vectors also let the
// caller compare two packings with !=.
std::vector<std::uint8_t> Pack(const net::Value& value) {
    msgpack::sbuffer buffer;
    msgpack::pack(buffer, value);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(buffer.data());
    return std::vector<std::uint8_t>(bytes, bytes + buffer.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Parser, tree and decoder last for the whole input, so a patch works on what earlier frames
    // left behind, and start afresh with the next input.
    net::FrameParser parser;
    FuzzState state;
    StateDecoder decoder(state);
    std::size_t pos = 0;
    while (pos < size) {
        std::size_t length = data[pos];
        // The bytes 2C 01 give 44 + 256 = 300. A lone last byte counts as the low half.
        if (pos + 1 < size) {
            length |= static_cast<std::size_t>(data[pos + 1]) << 8;
        }
        pos += 2;
        // After a lone last byte pos is one past size; unclamped, size - pos below would wrap to a
        // huge number and the frame would reach outside the input.
        if (pos > size) {
            pos = size;
        }
        length = std::min(length, size - pos);
        const std::span<const std::uint8_t> frame(data + pos, length);
        pos += length;

        const net::ServerMessage message = parser.Parse(frame);
        // Every view a message hands out lies inside the frame.
        if (!message.payload.empty() &&
            (message.payload.data() < frame.data() ||
             message.payload.data() + message.payload.size() > frame.data() + frame.size())) {
            std::abort();
        }
        switch (message.kind) {
        case net::ServerMessage::Kind::RoomData:
        case net::ServerMessage::Kind::RoomList: {
            std::string error;
            if (auto value = net::Value::Decode(message.payload, error)) {
                // What was read packs back to bytes that read the same.
                const auto packed = Pack(*value);
                auto again = net::Value::Decode(packed, error);
                // Comparing packed bytes rather than values keeps a NaN, which is unequal to
                // itself, from counting as a mismatch.
                if (!again || Pack(*again) != packed) {
                    std::abort();
                }
                (void)value->ToString();
            } else if (error.empty()) {
                std::abort(); // a refusal always says why
            }
            break;
        }
        // The decoder's results are dropped here and below: refusing a malformed payload is a
        // normal outcome. Nothing enforces an order either, so a patch may come before any full
        // state.
        case net::ServerMessage::Kind::JoinRoom:
            (void)decoder.CheckHandshake(message.payload);
            break;
        case net::ServerMessage::Kind::RoomState:
            (void)decoder.ApplyState(message.payload);
            break;
        case net::ServerMessage::Kind::RoomStatePatch:
            (void)decoder.ApplyPatch(message.payload);
            break;
        case net::ServerMessage::Kind::Error:
            if (message.text.empty()) {
                std::abort();
            }
            break;
        // Other kinds get only the bounds check above.
        default:
            break;
        }
    }
    return 0;
}
