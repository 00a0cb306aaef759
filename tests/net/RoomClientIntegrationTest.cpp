// The room client against a real Colyseus 0.10.9 server process (tests/net/server/test-server.js).
#include "net/Client.h"

#include "TestServer.h"
#include "TestState.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

using namespace std::chrono_literals;
using nettest::TestState;

namespace {

// Calls Recv() until the condition holds; the deadline only guards against a hang.
bool Pump(net::Client& client, const std::function<bool()>& until, std::chrono::milliseconds timeout = 5s) {
    // The deadline is fixed once for the whole wait, and the steady clock keeps it unaffected by
    // changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Recv() runs before the condition is tested, so even a condition that already holds gets
        // one round of it. The listeners fill plain counters and vectors without locks, and the
        // tests read them between rounds.
        client.Recv();
        if (until()) {
            return true;
        }
        // The deadline is checked after the condition, so an event that arrives in the last round
        // still counts. Some tests expect this false: they pass when nothing happened, and then
        // spend the full timeout.
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        // The pause leaves processor time to the server process and keeps the wait from spinning.
        std::this_thread::sleep_for(1ms);
    }
}

// Holds the client id in memory. The fixture shares one store among the clients a test creates, so
// a later client can load what an earlier one saved, and the save count tells a reused id from a
// newly assigned one.
class MemoryIdStore : public net::ClientIdStore {
public:
    // Empty until the first Save(), which is how Load() tells a client that it has no id yet.
    std::optional<std::string> stored;
    int saves = 0;
    std::optional<std::string> Load() override { return stored; }
    void Save(const std::string& id) override {
        stored = id;
        ++saves;
    }
};

// Everything a room reported, in order.
struct RoomLog {
    // Counts seats received, not sockets opened: with autoConnect off, a room can be ready and
    // stay unconnected.
    int ready = 0;
    int joins = 0;
    int fullStates = 0;
    int patches = 0;
    std::vector<std::string> errors;
    std::vector<net::Value> messages;
    // Empty until the room ends, so the tests wait on it to learn that a room is over. Its close
    // code and consented flag tell how the room ended.
    std::optional<net::LeaveInfo> left;

    // Called after Join(), which is early enough because a join's outcome is raised in a later
    // Recv(). The listeners capture this log's address, so the log must neither move nor go away
    // while its room can still raise events.
    void Attach(net::Room<TestState>* room, bool autoConnect = true) {
        room->OnReadyToConnect.AddListener([this, room, autoConnect] {
            ++ready;
            if (autoConnect) {
                // A seat only reserves the place. The room opens its own socket here, from inside
                // the listener, so a test with autoConnect on needs nothing more than Pump() to
                // reach the full state.
                room->Connect();
            }
        });
        room->OnJoin.AddListener([this] { ++joins; });
        room->OnError.AddListener([this](const std::string& m) { errors.push_back(m); });
        room->OnMessage.AddListener([this](const net::Value& v) { messages.push_back(v); });
        // The flag picks which counter goes up: true for a full state, false for a patch.
        room->OnStateChange.AddListener([this](TestState&, bool first) { ++(first ? fullStates : patches); });
        room->OnLeave.AddListener([this](const net::LeaveInfo& info) { left = info; });
    }
};

// A plain command as the game sends it: a map of exactly its two members.
struct PlainCommand {
    std::string command;
    std::int32_t commandIndex = 0;
    // The member names become the map's keys, so renaming a member changes what is sent.
    // PlainCommand{"echo", 0} is packed as {"command": "echo", "commandIndex": 0}.
    MSGPACK_DEFINE_MAP(command, commandIndex);
};

// Builds the smallest command the test server acts on. Callers chain Insert() onto the returned
// map to add that command's arguments.
net::Value Command(const std::string& name) {
    return net::Value::Map().Insert(net::Value::String("command"), net::Value::String(name));
}

// Gives each test its own server process, client and id store, so ids, rooms and a stopped or
// misbehaving server do not carry over to the next test.
class RoomClientIntegration : public ::testing::Test {
protected:
    void SetUp() override {
        _server = std::make_unique<nettest::TestServer>();
        // A fatal failure in SetUp() keeps the test body from running, so no test uses _client
        // while it is still null.
        ASSERT_TRUE(_server->Ok()) << _server->Error();
        _client = std::make_unique<net::Client>(_server->Endpoint(), _store);
    }

    // Connects, joins "echo" and waits for the full state.
    net::Room<TestState>* JoinEcho(RoomLog& log, const net::JoinOptions& options = {}) {
        // Neither Connect() nor Join() waits. The request is held until the matchmaking socket is
        // open, and the Pump() below drives the whole sequence: open, seat, room socket, full
        // state.
        _client->Connect();
        auto* room = _client->Join<TestState>("echo", options);
        log.Attach(room);
        // An error ends the wait too, so a refused join fails at once and not after five seconds.
        // The server's join report may still be on its way when this returns; tests that index the
        // messages wait for it first.
        EXPECT_TRUE(Pump(*_client, [&] { return log.fullStates == 1 || !log.errors.empty(); }));
        // The streamed text is evaluated only when the check fails, so front() is reached only
        // when there is an error to show.
        EXPECT_TRUE(log.errors.empty()) << log.errors.front();
        return room;
    }

    // Members are destroyed in reverse order: the client goes first, while its server is still
    // running, then the server, then the fixture's hold on the store.
    std::shared_ptr<MemoryIdStore> _store = std::make_shared<MemoryIdStore>();
    std::unique_ptr<nettest::TestServer> _server;
    std::unique_ptr<net::Client> _client;
};

TEST_F(RoomClientIntegration, ConnectsAndKeepsTheAssignedClientIdForTheNextRun) {
    int opened = 0;
    _client->OnOpen.AddListener([&] { ++opened; });
    net::ConnectOperation& connecting = _client->Connect();
    // The finished connect and the assigned id are two separate conditions, so the wait covers
    // both before either is read.
    ASSERT_TRUE(Pump(*_client, [&] { return connecting.Finished() && !_client->Id().empty(); }));
    EXPECT_TRUE(connecting.Done()) << connecting.Error();
    EXPECT_EQ(opened, 1);
    const std::string id = _client->Id();
    EXPECT_EQ(id.size(), 9u);
    EXPECT_EQ(_store->stored, id);

    // The next run presents the stored id: the server sends no new one and seats us under it. (It
    // names the server by host name, so the address is resolved this time.)
    auto next = std::make_unique<net::Client>("ws://localhost:" + std::to_string(_server->Port()), _store);
    // The id is loaded when the client is constructed, before it connects.
    EXPECT_EQ(next->Id(), id);
    next->Connect();
    RoomLog log;
    auto* room = next->Join<TestState>("echo");
    log.Attach(room);
    ASSERT_TRUE(Pump(*next, [&] { return log.joins == 1 || !log.errors.empty(); }));
    EXPECT_TRUE(log.errors.empty()) << log.errors.front();
    // Still the one save made by the first client: joining under a known id brings no new one to
    // store.
    EXPECT_EQ(_store->saves, 1);
    // The spaces around the id make it match as a whole word in the server's output, not as part
    // of a longer one.
    EXPECT_NE(_server->WaitForLine(" " + id + " "), "");
    EXPECT_FALSE(room->SessionId().empty());
}

// The names are texts that a query string or a JSON parser would change: "123" could turn into a
// number, "true" into a boolean, "a&b=c" could be split in two, and the plus and percent signs
// decoded.
TEST_F(RoomClientIntegration, JoinOptionsArriveExactlyAsTyped) {
    // Joined all at once: the requests go out one at a time and each room gets its own answer.
    const std::vector<std::string> names = {"123",  "true",  "a&b=c",   "Zoë €🚀",
                                            "null", " x+y ", "%22q%22", "[1,2]"};
    _client->Connect();
    // Sized before the loop because Attach() captures each log's address; growing the vector later
    // would move the logs away from their listeners.
    std::vector<RoomLog> logs(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        net::JoinOptions options;
        options.Set("name", names[i]).Set("avatar", static_cast<std::int32_t>(i));
        logs[i].Attach(_client->Join<TestState>("echo", options));
    }
    // A room is settled once it has either its join report or an error, so one refused join does
    // not hold up the wait for the rest.
    ASSERT_TRUE(Pump(*_client, [&] {
        for (const auto& log : logs) {
            if (log.messages.empty() && log.errors.empty()) {
                return false;
            }
        }
        return true;
    }));
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        ASSERT_TRUE(logs[i].errors.empty()) << logs[i].errors.front();
        // The server's first message reports the options as the room received them: "joined" holds
        // the values and "types" the JavaScript type of each.
        const net::Value* joined = logs[i].messages[0].Find("joined");
        const net::Value* types = logs[i].messages[0].Find("types");
        ASSERT_TRUE(joined && types);
        EXPECT_EQ(joined->Find("name")->AsString(), names[i]);
        EXPECT_EQ(types->Find("name")->AsString(), "string");
        EXPECT_EQ(joined->Find("avatar")->AsInt(-1), static_cast<std::int64_t>(i));
        EXPECT_EQ(types->Find("avatar")->AsString(), "number");
        // The request id travels in the same map as the options but is taken out before the room
        // sees them.
        EXPECT_EQ(joined->Find("requestId"), nullptr);
    }
}

TEST_F(RoomClientIntegration, RequestIdsStayWithinOneByteOverManyJoins) {
    // The server writes the id back in one byte and fails a join whose id is 256 or more.
    _client->Connect();
    // More joins than one byte can number. The client counts from 1, so a counter that only grew
    // would reach 256 on the 256th join, and the last 45 of the 300 would carry ids from 256 to
    // 300.
    constexpr int Joins = 300;
    int seats = 0;
    std::vector<std::string> errors;
    for (int i = 0; i < Joins; ++i) {
        auto* room = _client->Join<TestState>("echo");
        // The seats are only counted. Nothing calls Connect(), so no room sockets are opened for
        // these joins.
        room->OnReadyToConnect.AddListener([&seats] { ++seats; });
        room->OnError.AddListener([&errors](const std::string& m) { errors.push_back(m); });
    }
    // Each join is expected to end in a seat or in an error, so the two counts together reach 300
    // when the last one is answered. The requests go out one after another, hence the longer
    // timeout.
    ASSERT_TRUE(Pump(
        *_client, [&] { return seats + static_cast<int>(errors.size()) == Joins; }, 20s));
    EXPECT_EQ(seats, Joins);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(RoomClientIntegration, AppliesTheFullStateThenPatches) {
    RoomLog log;
    net::JoinOptions options;
    options.Set("name", "Ana");
    auto* room = JoinEcho(log, options);
    // A reference into the room's own state, taken once and read after each Pump(): patches change
    // this object and do not replace it.
    TestState& state = room->State();
    EXPECT_EQ(log.joins, 1);
    EXPECT_EQ(state.status, "waiting");
    EXPECT_EQ(state.item.label, "first");
    EXPECT_EQ(state.item.count, 1);
    // Waited for and not checked at once, because JoinEcho() returns with the full state and the
    // name may follow in a patch.
    ASSERT_TRUE(Pump(*_client, [&] { return state.lastName == "Ana"; }));

    // The listeners are added after the full state has been applied, so these lists hold only what
    // later patches add and remove.
    std::vector<std::string> added;
    std::vector<std::string> removed;
    auto addSub = state.items.OnAdd.Subscribe(
        [&](const std::string& key, nettest::TestItem&) { added.push_back(key); });
    auto removeSub = state.items.OnRemove.Subscribe(
        [&](const std::string& key, nettest::TestItem&) { removed.push_back(key); });
    const nettest::TestItem* apple = nullptr;

    room->Send(Command("add")
                   .Insert(net::Value::String("key"), net::Value::String("a"))
                   .Insert(net::Value::String("label"), net::Value::String("apple"))
                   .Insert(net::Value::String("count"), net::Value::Int(2)));
    // The condition stores the entry's pointer as well as testing it. The pointer is kept on
    // purpose for the two checks after the change.
    ASSERT_TRUE(Pump(*_client, [&] { return (apple = state.items.Get("a")) != nullptr; }));
    EXPECT_EQ(apple->label, "apple");
    EXPECT_EQ(apple->count, 2);
    EXPECT_EQ(added, std::vector<std::string>{"a"});

    room->Send(Command("change")
                   .Insert(net::Value::String("key"), net::Value::String("a"))
                   .Insert(net::Value::String("count"), net::Value::Int(-7)));
    // Read through the pointer taken before the change, so the wait succeeds only if the patch
    // updates that same entry.
    ASSERT_TRUE(Pump(*_client, [&] { return apple->count == -7; }));
    EXPECT_EQ(state.items.Get("a"), apple) << "entries are updated in place";

    // 4800 is c0 12 00 00 as an int32: the same first byte as a removal.
    room->Send(Command("score")
                   .Insert(net::Value::String("key"), net::Value::String("bid"))
                   .Insert(net::Value::String("value"), net::Value::Int(4800)));
    room->Send(Command("remove").Insert(net::Value::String("key"), net::Value::String("a")));
    // The score and the removal may arrive in one patch or in two, so both must be visible before
    // the checks.
    ASSERT_TRUE(Pump(*_client, [&] { return !removed.empty() && state.scores.Contains("bid"); }));
    EXPECT_EQ(state.scores.Get("bid"), 4800);
    EXPECT_FALSE(state.items.Contains("a"));
    // Exactly one removal: adding the score did not count as one in the other map.
    EXPECT_EQ(removed, std::vector<std::string>{"a"});
    // The test waits for the add before sending the change, and for the change before sending the
    // last two commands, so at least three separate patches arrive. There can be more, since the
    // server decides how it groups changes.
    EXPECT_GE(log.patches, 3);
    EXPECT_EQ(log.fullStates, 1);
    EXPECT_TRUE(log.errors.empty());
}

TEST_F(RoomClientIntegration, ReceivesTextMessagesAndSendsPayloadsTheServerDecodes) {
    RoomLog log;
    auto* room = JoinEcho(log);
    // Taking the join report first fixes the indexes used below: 0 is the report, 1 the text, 2
    // the plain command and 3 the nested one.
    ASSERT_TRUE(Pump(*_client, [&] { return log.messages.size() == 1; })); // the join report

    room->Send(Command("text"));
    ASSERT_TRUE(Pump(*_client, [&] { return log.messages.size() == 2; }));
    EXPECT_EQ(log.messages[1], net::Value::String("a text message"));

    // A record packed as the map of its members, and a value of every kind JavaScript keeps.
    room->Send(PlainCommand{"echo", 0});
    net::Value nested = Command("echo");
    // The numbers need different widths: 300 does not fit in one byte, -40000 does not fit in a
    // signed 16-bit integer, and 2 to the 40th needs more than 32 bits but stays within what a
    // JavaScript number holds exactly.
    nested.Insert(net::Value::String("args"),
                  net::Value::Map()
                      .Insert(net::Value::String("items"),
                              net::Value::Array({net::Value::String("a"), net::Value::String("a")}))
                      .Insert(net::Value::String("value"), net::Value::Int(300))
                      .Insert(net::Value::String("negative"), net::Value::Int(-40000))
                      .Insert(net::Value::String("big"), net::Value::Int(1LL << 40))
                      .Insert(net::Value::String("half"), net::Value::Double(0.5))
                      .Insert(net::Value::String("flag"), net::Value::Bool(true))
                      .Insert(net::Value::String("none"), net::Value())
                      .Insert(net::Value::String("text"), net::Value::String("Zoë €🚀")));
    room->Send(nested);
    ASSERT_TRUE(Pump(*_client, [&] { return log.messages.size() == 4; }));
    const net::Value* plain = log.messages[2].Find("echo");
    ASSERT_NE(plain, nullptr);
    // The index is there although it is zero: packing a record does not leave out members with
    // default values.
    EXPECT_EQ(*plain, net::Value::Map()
                          .Insert(net::Value::String("command"), net::Value::String("echo"))
                          .Insert(net::Value::String("commandIndex"), net::Value::Int(0)));
    ASSERT_NE(log.messages[3].Find("echo"), nullptr);
    // One comparison covers the whole tree, so a value that came back as another kind or lost
    // precision fails here.
    EXPECT_EQ(*log.messages[3].Find("echo"), nested);
    EXPECT_TRUE(log.errors.empty());
}

TEST_F(RoomClientIntegration, MessagesSentBeforeTheRoomSocketOpensGoOutInOrder) {
    _client->Connect();
    auto* room = _client->Join<TestState>("echo");
    RoomLog log;
    // Without the automatic connect, the test decides when the room socket opens and can send in
    // each stage before it.
    log.Attach(room, false);
    // Sent before there is even a seat, so the room has to hold on to these two messages.
    room->Send(Command("text"));
    room->Send(PlainCommand{"echo", 0});
    ASSERT_TRUE(Pump(*_client, [&] { return log.ready == 1; }));
    // Sent in the second stage: the seat has arrived but the room's socket is not open yet. This
    // message must queue behind the first two.
    room->Send(Command("text"));
    room->Connect();
    // Four messages are due: the join report, then the answers to the text, the echo and the
    // second text. The checks below rely on that order.
    ASSERT_TRUE(Pump(*_client, [&] { return log.messages.size() == 4 || !log.errors.empty(); }));
    EXPECT_NE(log.messages[0].Find("joined"), nullptr);
    EXPECT_EQ(log.messages[1], net::Value::String("a text message"));
    EXPECT_NE(log.messages[2].Find("echo"), nullptr);
    EXPECT_EQ(log.messages[3], net::Value::String("a text message"));
}

TEST_F(RoomClientIntegration, ConsentedLeaveEndsNormallyWhateverTheCloseCode) {
    RoomLog log;
    auto* room = JoinEcho(log);
    // Copied before leaving, so the server's line about this session can be matched afterwards.
    const std::string session = room->SessionId();
    room->Leave(true);
    room->Send(Command("text")); // dropped: the room is being left
    ASSERT_TRUE(Pump(*_client, [&] { return log.left.has_value(); }));
    // The close code alone would look like a lost connection. Whether the player meant to leave
    // comes from this flag, and no error is reported.
    EXPECT_TRUE(log.left->consented);
    EXPECT_EQ(log.left->code, 1006) << "0.10.9 drops the connection after a leave";
    EXPECT_TRUE(log.errors.empty());
    EXPECT_TRUE(room->Left());
    // The server saw the consent as well, so the leave message reached it before the connection
    // dropped.
    EXPECT_NE(_server->WaitForLine("LEAVE " + session + " consented=true"), "");
}

TEST_F(RoomClientIntegration, LeavingBeforeTheSeatIsUsedEndsTheRoomAndTheNextJoinWorks) {
    _client->Connect();
    RoomLog abandoned;
    auto* first = _client->Join<TestState>("echo");
    abandoned.Attach(first);
    // Nothing has called Recv() since the join, so this leave comes before any seat can be handed
    // to the room.
    first->Leave(true);
    RoomLog next;
    next.Attach(_client->Join<TestState>("echo"));
    ASSERT_TRUE(Pump(*_client, [&] { return abandoned.left && next.fullStates == 1; }));
    // No room socket was ever opened, so there is no close code to report and it stays 0.
    EXPECT_EQ(abandoned.left->code, 0);
    EXPECT_TRUE(abandoned.left->consented);
    EXPECT_EQ(abandoned.ready, 0) << "the late seat is ignored";
    // Connecting a room that has been left gives an operation that has already failed, with no
    // Recv() needed.
    EXPECT_TRUE(first->Connect().Failed());
    EXPECT_TRUE(next.errors.empty());
}

TEST_F(RoomClientIntegration, StaysConnectedThroughTheServersPingTimeoutAndTimesItsOwnPings) {
    // The server drops a socket with two unanswered pings (1.5 s apart): stay idle longer than that.
    RoomLog log;
    auto* room = JoinEcho(log);
    // The false result is the success here. Recv() keeps running for the full 5 s, longer than the
    // 3 s in which two pings would have gone unanswered.
    EXPECT_FALSE(Pump(
        *_client, [&] { return log.left.has_value(); }, 5s));
    // Meanwhile the room socket pinged the server each second on its own and timed the pongs.
    const auto roundTrip = room->RoundTrip();
    ASSERT_TRUE(roundTrip.has_value());
    EXPECT_LT(*roundTrip, std::chrono::milliseconds(500)); // loopback
    room->Send(Command("text"));
    // The join report is the first message and this answer the second. Ending on a leave as well
    // avoids waiting out the timeout if the connection was lost.
    ASSERT_TRUE(Pump(*_client, [&] { return log.messages.size() == 2 || log.left; }));
    EXPECT_EQ(log.messages.back(), net::Value::String("a text message"));
    EXPECT_FALSE(log.left.has_value());
}

TEST_F(RoomClientIntegration, ServerClosingTheRoomSocketIsALeave) {
    RoomLog log;
    auto* room = JoinEcho(log);
    room->Send(Command("disconnect"));
    ASSERT_TRUE(Pump(*_client, [&] { return log.left.has_value(); }));
    // The server's own close code reaches the listener unchanged, and since the client had not
    // asked to leave, the leave is not a consented one.
    EXPECT_EQ(log.left->code, 4000);
    EXPECT_FALSE(log.left->consented);
}

TEST_F(RoomClientIntegration, RefusedJoinsReportAnErrorAndLaterJoinsStillWork) {
    _client->Connect();
    RoomLog missing;
    RoomLog refused;
    RoomLog good;
    missing.Attach(_client->Join<TestState>("nosuchroom"));
    refused.Attach(_client->Join<TestState>("refuse"));
    good.Attach(_client->Join<TestState>("echo"));
    // The three requests are queued together and answered in turn, so the good join proves that
    // the two failures did not block the queue. The refused room reports both an error and a
    // leave, and the wait covers the two.
    ASSERT_TRUE(Pump(*_client, [&] {
        return !missing.errors.empty() && !refused.errors.empty() && good.fullStates == 1 && refused.left;
    }));
    EXPECT_NE(missing.errors[0].find("nosuchroom"), std::string::npos) << missing.errors[0];
    // An unknown room name fails at matchmaking, before any seat is given.
    EXPECT_EQ(missing.ready, 0);
    EXPECT_NE(refused.errors[0].find("401"), std::string::npos) << refused.errors[0];
    EXPECT_EQ(refused.joins, 0);
    EXPECT_TRUE(good.errors.empty());
}

TEST_F(RoomClientIntegration, HandshakeMismatchIsReportedAndNothingIsDecoded) {
    _client->Connect();
    RoomLog log;
    auto* room = _client->Join<TestState>("mismatch");
    log.Attach(room);
    ASSERT_TRUE(Pump(*_client, [&] { return log.left.has_value(); }));
    // One error names the field and both of its types, so the log alone shows which member differs
    // between client and server.
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find("counter"), std::string::npos) << log.errors[0];
    EXPECT_NE(log.errors[0].find("int16"), std::string::npos) << log.errors[0];
    EXPECT_NE(log.errors[0].find("int32"), std::string::npos) << log.errors[0];
    EXPECT_EQ(log.joins, 0);
    EXPECT_EQ(log.fullStates, 0);
    // The field still has its default value, so no state was read with the mismatched layout.
    EXPECT_EQ(room->State().counter, 0);
    // The client ends this room itself, so the leave counts as consented, unlike one that the
    // server causes.
    EXPECT_TRUE(log.left->consented);
}

TEST_F(RoomClientIntegration, MalformedFramesGiveOneErrorEachAndChangeNothing) {
    RoomLog log;
    auto* room = JoinEcho(log);
    ASSERT_TRUE(Pump(*_client, [&] { return log.messages.size() == 1; }));
    const std::string statusBefore = room->State().status;
    // Here "frames" lists WebSocket frames in hex, separated by commas, and "error" is a part of
    // the message they must produce. Two frames in one entry are a protocol code followed by its
    // payload.
    struct Bad {
        const char* frames;
        const char* error;
    };
    const std::vector<Bad> cases = {
        {"2a0102", "unknown protocol code 0x2a"},
        {"0d,c1", "invalid MessagePack"},
        {"0d,92a1", "invalid MessagePack"},
        {"0d,dd7fffffff", "invalid MessagePack"},
        {"0f,00ff", "patch not applied"},
        {"0f,00d9ff6869", "patch not applied"},
        {"0a05ab", "truncated JOIN_ROOM"},
        {"0e0e", "code frame 0x0e"},
        {"", "empty frame"},
        {"2b,00", "unknown protocol code 0x2b"},
    };
    for (const Bad& bad : cases) {
        SCOPED_TRACE(bad.frames);
        net::Value frames = net::Value::Array();
        std::string text = bad.frames;
        std::size_t start = 0;
        // Splits the list at its commas. For "0d,c1" the comma is at 2, so the first piece is "0d"
        // and the next starts at 3; no further comma is found, and the rest, "c1", is the last
        // piece. Text without a comma gives one piece.
        for (;;) {
            const std::size_t comma = text.find(',', start);
            frames.Append(net::Value::String(text.substr(start, comma - start)));
            if (comma == std::string::npos) {
                break;
            }
            start = comma + 1;
        }
        const std::size_t errorsBefore = log.errors.size();
        room->Send(Command("raw").Insert(net::Value::String("frames"), frames));
        room->Send(Command("text")); // a good message after the bad frames still arrives
        // Taken after the sends, which is still in time: answers are handled in Recv(), and that
        // next runs inside the Pump() below.
        const std::size_t messagesBefore = log.messages.size();
        // The good message follows the bad frames on the same socket, so once it is here the bad
        // ones have been handled. That makes the exact error count below reliable.
        ASSERT_TRUE(Pump(*_client, [&] { return log.messages.size() == messagesBefore + 1; }));
        ASSERT_EQ(log.errors.size(), errorsBefore + 1);
        EXPECT_NE(log.errors.back().find(bad.error), std::string::npos) << log.errors.back();
    }
    // Holds after all the cases, including the patches that could not be applied.
    EXPECT_EQ(room->State().status, statusBefore);
    EXPECT_FALSE(log.left.has_value());
}

TEST_F(RoomClientIntegration, AFrameOverTheSizeLimitEndsTheRoomWithOneError) {
    RoomLog log;
    auto* room = JoinEcho(log);
    // Asks for one byte more than the largest frame the client accepts, 4194304 bytes or 4 MiB.
    // The cast comes before the addition, so the sum is made in 64 bits.
    room->Send(Command("big").Insert(
        net::Value::String("size"),
        net::Value::Int(static_cast<std::int64_t>(net::WebSocketTransport::MaxFrameBytes) + 1)));
    ASSERT_TRUE(Pump(*_client, [&] { return log.left.has_value(); }));
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find("larger than 4194304 bytes"), std::string::npos) << log.errors[0];
    // 1009 is the WebSocket code for a message that is too big. The client ends the connection,
    // yet the leave is not consented, because nobody asked to leave.
    EXPECT_EQ(log.left->code, 1009);
    EXPECT_FALSE(log.left->consented);
}

TEST_F(RoomClientIntegration, HostileTransportFramesEndTheRoomWithOneReportedReason) {
    // One case: "what" labels it in a failure, "then" is what the server does with the TCP
    // connection after writing the bytes, and "error" is a part of the expected message.
    struct Hostile {
        const char* what;
        const char* hex; // written on the TCP connection past the WebSocket framing
        const char* then;
        const char* error;
    };
    // Two kinds of ending. The first three cases deliver bytes that break the framing rules and
    // are reported as such; in the last two the connection goes away, which is reported as a loss.
    const std::vector<Hostile> cases = {
        {"a masked frame", "8281000000002a", "", "broke the WebSocket protocol"},
        {"reserved bits", "c2012a", "", "broke the WebSocket protocol"},
        {"a close code no peer may send", "880203ed", "", "broke the WebSocket protocol"},
        {"a close in the middle of a frame", "827e00c82a2a", "end", "was lost"},
        {"a TCP reset", "", "reset", "was lost"},
    };
    for (const Hostile& hostile : cases) {
        SCOPED_TRACE(hostile.what);
        // Each case ends its room, so each gets a new client. The server process stays the same,
        // which also shows that it survives the earlier cases.
        _client = std::make_unique<net::Client>(_server->Endpoint(), _store);
        RoomLog log;
        auto* room = JoinEcho(log);
        room->Send(Command("socket")
                       .Insert(net::Value::String("hex"), net::Value::String(hostile.hex))
                       .Insert(net::Value::String("then"), net::Value::String(hostile.then)));
        ASSERT_TRUE(Pump(*_client, [&] { return log.left.has_value(); }));
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_NE(log.errors[0].find(hostile.error), std::string::npos) << "[" << log.errors[0] << "]";
        // The message names the address, so a log with several connections shows which one failed.
        EXPECT_NE(log.errors[0].find("127.0.0.1:" + std::to_string(_server->Port())), std::string::npos)
            << log.errors[0];
        // None of these endings is a proper closing handshake, so each gives 1006, the code for an
        // abnormal close. That includes the close frame whose code is not allowed.
        EXPECT_EQ(log.left->code, 1006);
        EXPECT_FALSE(log.left->consented);
    }
}

// A server that stops reading its socket breaks no protocol. After its own close frame, the close is
// answered and only the end of the TCP connection never comes: that is the close the server asked for
// (the stream's idle timer used to close the socket under the teardown, whose next read then failed with
// "Bad file descriptor"). While the client is sending, the sends pile up until the idle timeout: the
// server stopped answering (it was reported as a failed send).
TEST_F(RoomClientIntegration, AServerThatStopsReadingIsNeverABrokenProtocol) {
    // A case without an error expects the room to end silently, with just the leave and its code.
    struct Case {
        const char* what;
        const char* hex; // written on the TCP connection before the server stops reading
        int sends;       // frames of 60 kB the client sends after that
        std::optional<std::string> error;
        int code;
    };
    // The first close frame ends in 03e8, which is 1000, the normal close code expected with it.
    // In the second case, 200 sends of 60000 bytes come to 12 MB for a server that no longer
    // reads.
    const std::vector<Case> cases = {
        {"after its close frame", "880203e8", 0, std::nullopt, 1000},
        {"while the client sends", "", 200, "stopped answering (nothing received for 1000 ms)", 1006},
    };
    for (const Case& c : cases) {
        // The close's teardown meets the idle timer only some of the time: a few rounds of it.
        for (int round = 0; round < (c.sends == 0 ? 4 : 1); ++round) {
            SCOPED_TRACE(std::string(c.what) + ", round " + std::to_string(round));
            _client = std::make_unique<net::Client>(_server->Endpoint(), _store);
            // Set before JoinEcho() connects. It covers the room's socket as well, as the 1000 ms
            // in the expected message shows.
            _client->SetIdleTimeout(1000ms);
            RoomLog log;
            auto* room = JoinEcho(log);
            room->Send(Command("socket")
                           .Insert(net::Value::String("hex"), net::Value::String(c.hex))
                           .Insert(net::Value::String("then"), net::Value::String("stop-reading")));
            const std::string blob(60000, 'x');
            for (int i = 0; i < c.sends; ++i) {
                room->Send(Command("echo").Insert(net::Value::String("blob"), net::Value::String(blob)));
            }
            // Longer than the default wait, to leave room for the idle timeout and the teardown
            // after it.
            ASSERT_TRUE(Pump(
                *_client, [&] { return log.left.has_value(); }, 8s));
            if (c.error) {
                ASSERT_EQ(log.errors.size(), 1u);
                EXPECT_NE(log.errors[0].find(*c.error), std::string::npos) << log.errors[0];
            } else {
                // Comparing with an empty list, where empty() would do, prints the unexpected
                // messages on a failure.
                EXPECT_EQ(log.errors, std::vector<std::string>{});
            }
            EXPECT_EQ(log.left->code, c.code);
        }
    }
}

TEST_F(RoomClientIntegration, AServerThatStopsAnsweringIsReportedLostWithinTheIdleTimeout) {
    // The room's socket stops being read: pings go unanswered while the process runs on.
    _client->SetIdleTimeout(1000ms);
    RoomLog log;
    auto* room = JoinEcho(log);
    room->Send(Command("silent"));
    // The clock starts once the room is joined and the command is sent, so the server's start and
    // the join do not count.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Pump(
        *_client, [&] { return log.left.has_value(); }, 8s));
    // The idle timeout is 1 s and the rest is slack for a busy machine. The bound is tighter than
    // the 8 s of the Pump(), so a late report fails here even though the wait itself succeeded.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find("stopped answering (nothing received for 1000 ms)"), std::string::npos)
        << log.errors[0];
    EXPECT_EQ(log.left->code, 1006);
}

TEST_F(RoomClientIntegration, AFrozenServerProcessIsReportedOnEverySocket) {
    _client->SetIdleTimeout(1000ms);
    std::vector<std::string> clientErrors;
    std::optional<int> clientClose;
    // The matchmaking socket stays open beside the room's socket, so a frozen server has to be
    // noticed on both. These listeners record the first and the RoomLog the second.
    _client->OnError.AddListener([&](const std::string& m) { clientErrors.push_back(m); });
    _client->OnClose.AddListener([&](int code) { clientClose = code; });
    RoomLog log;
    JoinEcho(log);
    // A stopped process keeps its TCP connections open in the kernel. No close or reset arrives,
    // and silence is the one sign the client gets.
    _server->Signal(SIGSTOP);
    // The result is kept, not asserted here, because a failed ASSERT returns at once and would
    // leave the server stopped.
    const bool ended = Pump(
        *_client, [&] { return log.left.has_value() && clientClose.has_value(); }, 8s);
    _server->Signal(SIGCONT);
    ASSERT_TRUE(ended);
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find("stopped answering"), std::string::npos) << log.errors[0];
    ASSERT_EQ(clientErrors.size(), 1u);
    EXPECT_NE(clientErrors[0].find("stopped answering"), std::string::npos) << clientErrors[0];
    EXPECT_EQ(*clientClose, 1006);
}

TEST_F(RoomClientIntegration, AJoinTheServerNeverAnswersIsRefusedAfterTheJoinTimeout) {
    // A client of its own, as the fixture's is bound to the normal endpoint. On this port the path
    // selects how the server behaves.
    net::Client client("ws://127.0.0.1:" + std::to_string(_server->HostilePort()) + "/no-answer", _store);
    client.SetJoinTimeout(500ms);
    client.Connect();
    RoomLog log;
    log.Attach(client.Join<TestState>("echo"));
    ASSERT_TRUE(Pump(client, [&] { return !log.errors.empty(); }));
    EXPECT_NE(log.errors[0].find("did not answer the request to join \"echo\" within 500 ms"),
              std::string::npos)
        << log.errors[0];
    // The room was refused without a seat, so it was never told to connect.
    EXPECT_EQ(log.ready, 0);
}

// The server answers the first join only after the client gave up on it (a frozen Redis behind it):
// the late answer is no fault of the connection, and the join after it gets its own seat.
TEST_F(RoomClientIntegration, AJoinAnsweredAfterTheJoinTimeoutDoesNotDerailTheNextJoin) {
    net::Client client("ws://127.0.0.1:" + std::to_string(_server->HostilePort()) + "/late-answer", _store);
    client.SetJoinTimeout(500ms);
    std::vector<std::string> clientErrors;
    client.OnError.AddListener([&](const std::string& m) { clientErrors.push_back(m); });
    client.Connect();
    RoomLog abandoned;
    // Only the seats matter in this test, so neither room opens a socket.
    abandoned.Attach(client.Join<TestState>("echo"), false);
    ASSERT_TRUE(Pump(client, [&] { return !abandoned.errors.empty(); }));
    RoomLog next;
    auto* room = client.Join<TestState>("echo");
    next.Attach(room, false);
    // The second join starts after about 0.5 s and has its own 500 ms limit, so its seat must come
    // before the first answer, due at 1.5 s. The client therefore sees the two answers out of
    // order.
    ASSERT_TRUE(Pump(client, [&] { return next.ready == 1; }));
    // The first request's answer arrives 1.5 s after it was sent; let it come.
    EXPECT_FALSE(Pump(
        client, [&] { return !clientErrors.empty() || abandoned.ready > 0; }, 2s));
    EXPECT_TRUE(clientErrors.empty()) << clientErrors.front();
    // The room that gave up stays refused even though an answer to its request did arrive.
    EXPECT_EQ(abandoned.ready, 0);
    // The room id comes from the second join's own answer, so the late one did not overwrite it.
    EXPECT_EQ(room->Id(), "r1");
    EXPECT_TRUE(next.errors.empty()) << next.errors.front();
}

// Needs no server process, so it does not use the fixture. It covers a refused port, an address
// with the wrong scheme, and an upgrade that is still pending when the client goes.
TEST(RoomClientConnection, FailsCleanlyWhenNothingAnswers) {
    // A socket that listens but never accepts: TCP connects, the upgrade never comes.
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port is 0 and the system picks a free one. The getsockname() call below reads
    // back which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(silent, 4), 0);
    // Both an input and an output: getsockname() reads the buffer size from it and writes the real
    // size back. That is why it is set again before the second call.
    socklen_t length = sizeof address;
    ::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length);
    const std::string silentEndpoint = "ws://127.0.0.1:" + std::to_string(ntohs(address.sin_port));

    // A port nobody listens on: bound, then closed.
    const int closed = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in closedAddress{};
    closedAddress.sin_family = AF_INET;
    closedAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(closed, reinterpret_cast<sockaddr*>(&closedAddress), sizeof closedAddress);
    length = sizeof closedAddress;
    ::getsockname(closed, reinterpret_cast<sockaddr*>(&closedAddress), &length);
    ::close(closed);
    const std::string closedEndpoint = "ws://127.0.0.1:" + std::to_string(ntohs(closedAddress.sin_port));

    {
        net::Client refused(closedEndpoint);
        std::vector<std::string> errors;
        int closes = 0;
        refused.OnError.AddListener([&](const std::string& m) { errors.push_back(m); });
        refused.OnClose.AddListener([&](int) { ++closes; });
        net::ConnectOperation& op = refused.Connect();
        RoomLog log;
        // Joined before the connection is known to have failed, so this request is still waiting
        // and the failure must reach the room too.
        log.Attach(refused.Join<TestState>("echo"));
        ASSERT_TRUE(Pump(refused, [&] { return op.Finished() && !log.errors.empty(); }));
        EXPECT_TRUE(op.Failed());
        EXPECT_NE(op.Error().find("refused"), std::string::npos) << op.Error();
        // One failed connection gives one client error and one close. The waiting join is reported
        // on its room and adds nothing here.
        EXPECT_EQ(errors.size(), 1u);
        EXPECT_EQ(closes, 1);

        // A join after the close is refused in the next Recv(), so listeners added after Join see it.
        RoomLog late;
        late.Attach(refused.Join<TestState>("echo"));
        // Join() itself raises nothing, which is what gives the caller time to add listeners to
        // the room it returns.
        EXPECT_TRUE(late.errors.empty());
        refused.Recv();
        ASSERT_EQ(late.errors.size(), 1u);
        EXPECT_NE(late.errors[0].find("closed"), std::string::npos) << late.errors[0];
    }
    {
        net::Client invalid("http://127.0.0.1:1");
        std::vector<std::string> errors;
        invalid.OnError.AddListener([&](const std::string& m) { errors.push_back(m); });
        // The address is refused inside Connect(), before any socket work, so the operation has
        // failed by the time it is returned.
        EXPECT_TRUE(invalid.Connect().Failed());
        RoomLog log;
        log.Attach(invalid.Join<TestState>("echo"));
        // A single Recv() delivers both the client's error and the refusal of the room.
        invalid.Recv();
        EXPECT_EQ(errors.size(), 1u);
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_NE(log.errors[0].find("ws://"), std::string::npos) << log.errors[0];
    }
    // Destroying or closing a client whose upgrade is still pending neither hangs nor crashes.
    for (bool closeFirst : {false, true}) {
        {
            // The inner scope destroys the client on each round. The silent socket stays open
            // until after the loop, so the upgrade is still unanswered when the first round
            // destroys the client and when the second calls Close().
            net::Client hanging(silentEndpoint);
            net::ConnectOperation& op = hanging.Connect();
            hanging.Join<TestState>("echo");
            if (closeFirst) {
                hanging.Close();
                // After Close() the pending operation still has to finish, as failed, so that code
                // waiting on it is not left hanging.
                ASSERT_TRUE(Pump(hanging, [&] { return op.Finished(); }));
                EXPECT_TRUE(op.Failed());
            }
        }
    }
    ::close(silent);
}

} // namespace
