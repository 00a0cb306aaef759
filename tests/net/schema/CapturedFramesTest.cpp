// Decoding the frames captured from a real Colyseus 0.10.9 server: the state after each frame and
// the notifications in the reference decoder's order; the handshake check against the game records.
#include "net/schema/StateDecoder.h"

#include "GlobalState.h"
#include "SchemaTestSupport.h"
#include "TestRecords.h"

#include <gtest/gtest.h>

namespace schema_test {
namespace {

using net::schema::StateDecoder;
using nlohmann::json;

// Maps are updated in place here, so a map value is the same object before and after: compare the
// map's path, not the reference's shallow copies and their keys. sameRef is implied.
json Normalized(json value) {
    if (value.is_object()) {
        value.erase("keys");
        value.erase("sameRef");
        for (auto& [key, item] : value.items()) {
            item = Normalized(item);
        }
    } else if (value.is_array()) {
        for (auto& item : value) {
            item = Normalized(item);
        }
    }
    return value;
}

TEST(CapturedFrames, StateAndNotificationsMatchTheReferenceClientFrameByFrame) {
    GlobalState state;
    StateDecoder decoder(state);
    NotificationLog log(decoder);
    ASSERT_FALSE(decoder.CheckHandshake(HandshakeOf(Capture("004-s2c-room-join-room.hex"))));
    for (const json& line : ReadJsonLines(DataPath("captures/expected.jsonl"))) {
        const std::string frame = line["frame"];
        SCOPED_TRACE(frame);
        const auto bytes = Capture(frame);
        auto error = line["kind"] == "state" ? decoder.ApplyState(bytes) : decoder.ApplyPatch(bytes);
        ASSERT_FALSE(error) << error.Message();
        EXPECT_EQ(TreeToJson(state), line["state"]);
        EXPECT_EQ(Normalized(log.Take()), Normalized(line["events"]));
    }
    // Kept references stay valid: the records found at the start are the ones updated.
    EXPECT_EQ(state.game.gameStatus, "finished");
    EXPECT_EQ(state.players.Count(), 1U);
    EXPECT_EQ(state.players.Get("pwakvsemf")->money, -250);
}

// The generic walk (what a state dump prints) sees exactly what the records hold.
class JsonWalk : public net::schema::TreeVisitor {
public:
    json result;
    void EnterRecord(const net::schema::Record&) override { Open(); }
    void LeaveRecord(const net::schema::Record&) override { Close(); }
    void EnterMap(const net::schema::MapBase&) override { Open(); }
    void LeaveMap(const net::schema::MapBase&) override { Close(); }
    void VisitField(const net::schema::FieldInfo& field, const net::schema::FieldValue& value,
                    bool assigned) override {
        _name = assigned ? std::string(field.name) : std::string();
        Put(value);
    }
    void VisitEntry(std::string_view key, const net::schema::FieldValue& value) override {
        _name = std::string(key);
        Put(value);
    }

private:
    void Open() { _stack.push_back({_name, json::object()}); }
    void Close() {
        auto [name, object] = std::move(_stack.back());
        _stack.pop_back();
        if (_stack.empty()) {
            result = std::move(object);
        } else if (!name.empty()) {
            _stack.back().second[name] = std::move(object);
        }
    }
    void Put(const net::schema::FieldValue& value) {
        using Kind = net::schema::FieldValue::Kind;
        if (value.kind != Kind::Record && value.kind != Kind::Map && !_name.empty()) {
            _stack.back().second[_name] = ValueToJson(value);
        }
    }
    std::string _name;
    std::vector<std::pair<std::string, json>> _stack;
};

TEST(CapturedFrames, TheTreeWalkSeesWhatTheRecordsHold) {
    GlobalState state;
    StateDecoder decoder(state);
    for (const json& line : ReadJsonLines(DataPath("captures/expected.jsonl"))) {
        ASSERT_FALSE(decoder.ApplyPatch(Capture(line["frame"])));
        JsonWalk walk;
        net::schema::WalkTree(state, walk);
        EXPECT_EQ(walk.result, TreeToJson(state)) << line["frame"];
    }
}

TEST(CapturedFrames, SecondSeatDecodesTheLaterFullState) {
    GlobalState state;
    StateDecoder decoder(state);
    ASSERT_FALSE(decoder.CheckHandshake(HandshakeOf(Capture("051-s2c-room2-join-room.hex"))));
    ASSERT_FALSE(decoder.ApplyState(Capture("053-s2c-room2-state.hex")));
    ASSERT_FALSE(decoder.ApplyPatch(Capture("055-s2c-room2-patch-player-joined.hex")));
    EXPECT_GE(state.players.Count(), 1U);
}

TEST(CapturedFrames, GameRecordsMatchTheServersHandshakeAndLayoutChangesAreNamed) {
    const auto handshake = HandshakeOf(Capture("004-s2c-room-join-room.hex"));
    {
        GlobalState state;
        EXPECT_FALSE(StateDecoder(state).CheckHandshake(handshake));
    }
    // Another client layout against the same handshake: the message names record, field and types.
    QuirkState other;
    auto error = StateDecoder(other).CheckHandshake(handshake);
    ASSERT_TRUE(error);
    EXPECT_NE(error.Message().find("QuirkState.prim"), std::string::npos) << error.Message();
    EXPECT_NE(error.Message().find("the server has game (ref) there"), std::string::npos) << error.Message();

    // One wire type changed in the server's description (money: int32 -> int16 in the bytes).
    auto altered = handshake;
    const auto money =
        FromHex("a5" + ToHex({'m', 'o', 'n', 'e', 'y'}) + "01a5" + ToHex({'i', 'n', 't', '3', '2'}));
    auto at = std::search(altered.begin(), altered.end(), money.begin(), money.end());
    ASSERT_NE(at, altered.end());
    *(at + static_cast<std::ptrdiff_t>(money.size()) - 2) = '1';
    *(at + static_cast<std::ptrdiff_t>(money.size()) - 1) = '6';
    GlobalState state;
    error = StateDecoder(state).CheckHandshake(altered);
    ASSERT_TRUE(error);
    EXPECT_NE(error.Message().find("PlayerState.money: the client has int32, the server has int16"),
              std::string::npos)
        << error.Message();

    // A truncated handshake is an error, not a crash.
    altered.assign(handshake.begin(), handshake.begin() + 100);
    EXPECT_TRUE(StateDecoder(state).CheckHandshake(altered));
}

// The protocol experiments: the decoder ends with the server's own state where the bytes allow it.
TEST(CapturedFrames, ProtocolExperimentsEndWithTheServersState) {
    for (const json& quirk : ReadJsonLines(DataPath("captures/quirks.jsonl"))) {
        const std::string name = quirk["name"];
        SCOPED_TRACE(name);
        QuirkState state;
        StateDecoder decoder(state);
        std::vector<std::string> errors;
        for (const json& frame : quirk["frames"]) {
            if (frame["what"] == "late-joiner-full") {
                continue;
            }
            if (auto error = decoder.ApplyPatch(FromHex(frame["hex"]))) {
                errors.push_back(error.Message());
            }
        }
        json ours = TreeToJson(state);
        json server = quirk["server"];
        if (name == "undefined-value-desync") {
            // `b = undefined` arrives as `01 c0`, a removal, while the server keeps "b" in its index
            // list: its next patch names index 2 of a map that now has two keys, and is refused
            // rather than applied to another key.
            ASSERT_EQ(errors.size(), 1U);
            EXPECT_NE(errors.front().find("key index 2, but the map has 2 keys"), std::string::npos)
                << errors.front();
            EXPECT_EQ(ours["prim"], (json{{"a", 1}, {"c", 3}}));
            continue;
        }
        EXPECT_TRUE(errors.empty()) << errors.front();
        if (name == "map-reassigned") {
            server = quirk["client"]; // nothing on the wire tells the client the old keys went
        }
        if (name == "primitive-map-delete") {
            server = quirk["client"]; // the server threw before sending anything
        }
        if (name == "index-change-delete") {
            server = quirk["client"]; // the moved record arrives as a new, empty one: no d4 was sent
        }
        for (auto& [field, value] : server.items()) {
            EXPECT_EQ(ours[field], value) << field;
        }
    }
}

TEST(CapturedFrames, FirstPatchRepeatingKnownKeysReportsChangesNotAdds) {
    QuirkState state;
    StateDecoder decoder(state);
    const auto bytes = FromHex("0101a16ba17604a14c");
    ASSERT_FALSE(decoder.ApplyState(bytes));
    NotificationLog log(decoder);
    ASSERT_FALSE(decoder.ApplyPatch(bytes));
    json events = log.Take();
    ASSERT_EQ(events.size(), 2U);
    EXPECT_EQ(events[0]["ev"], "map.onChange");
    EXPECT_EQ(events[0]["key"], "k");
}

} // namespace
} // namespace schema_test
