// libFuzzer target: the state decoder on the game's records. A refused frame must leave the tree
// exactly as it was and fire nothing; an applied one must leave a tree that walks cleanly.
//
// Input: frames, each a 2-byte little-endian length and then that many bytes (the last frame is
// cut at the end of the input). The first frame is a full state, the others patches; a first byte
// of the input that is odd also runs the first frame through the handshake check.
#include "GlobalState.h"
#include "net/schema/StateDecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

namespace {

using namespace net::schema;

// The whole tree as text, for before/after comparisons.
class Snapshot : public TreeVisitor {
public:
    std::string text;
    void EnterRecord(const Record&) override { text += '{'; }
    void LeaveRecord(const Record&) override { text += '}'; }
    void EnterMap(const MapBase&) override { text += '['; }
    void LeaveMap(const MapBase&) override { text += ']'; }
    void VisitField(const FieldInfo& field, const FieldValue& value, bool assigned) override {
        text += field.name;
        text += assigned ? '=' : '~';
        Append(value);
    }
    void VisitEntry(std::string_view key, const FieldValue& value) override {
        text += key;
        text += ':';
        Append(value);
    }

private:
    void Append(const FieldValue& value) {
        switch (value.kind) {
        case FieldValue::Kind::Text:
            text += std::to_string(value.text.size());
            text += value.text;
            break;
        case FieldValue::Kind::Integer:
        case FieldValue::Kind::Boolean:
        case FieldValue::Kind::Unsigned:
        case FieldValue::Kind::Real:
            text += std::to_string(value.AsDouble());
            break;
        case FieldValue::Kind::Record: // the same objects, not only equal ones
            text += std::to_string(reinterpret_cast<std::uintptr_t>(value.record));
            break;
        default:
            break;
        }
        text += ',';
    }
};

std::string Take(const Record& root) {
    Snapshot snapshot;
    WalkTree(root, snapshot);
    return snapshot.text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    GlobalState state;
    StateDecoder decoder(state);
    std::size_t notifications = 0;
    decoder.SetObserver([&notifications](const Notification& n) {
        ++notifications;
        // Every notification names a live record or map with a path.
        if (n.record != nullptr) {
            (void)PathOf(*n.record);
        }
        if (n.map != nullptr) {
            (void)PathOf(*n.map);
        }
    });
    state.players.OnAdd.AddListener([](const std::string& key, PlayerState& player) {
        if (key.empty() && player.name.size() > (1U << 20)) {
            std::abort(); // never: just reads the record
        }
    });
    std::size_t pos = 0;
    bool first = true;
    while (pos < size) {
        std::size_t length = data[pos];
        if (pos + 1 < size) {
            length |= static_cast<std::size_t>(data[pos + 1]) << 8;
        }
        pos = std::min(pos + 2, size);
        length = std::min(length, size - pos);
        const std::span<const std::uint8_t> frame(data + pos, length);
        pos += length;
        if (first && (data[0] & 1U) != 0) {
            (void)decoder.CheckHandshake(frame);
        }
        const std::string before = Take(state);
        const std::size_t notificationsBefore = notifications;
        SchemaError error = first ? decoder.ApplyState(frame) : decoder.ApplyPatch(frame);
        first = false;
        if (error) {
            if (error.Message().empty() || notifications != notificationsBefore || Take(state) != before) {
                std::abort(); // a refused frame changed the tree or fired a notification
            }
        }
    }
    return 0;
}
