// The scripted room itself: its patches are byte for byte what the game server sent in the captured
// match, batched changes arrive as one notification round, and a throwing listener reaches the log.
#include "ScriptedRoom.h"

#include "GameTestEngine.h"
#include "SchemaTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>

namespace Korvadel::Testing {
namespace {

using schema_test::Capture;
using schema_test::ToHex;

// Maps a frame's three-digit number to its capture file and loads it. A number missing from the
// table makes at() throw std::out_of_range, so a mistyped step fails the test instead of comparing
// against nothing.
std::vector<std::uint8_t> CaptureNamed(const std::string& number) {
    static const std::map<std::string, std::string> files = {
        {"006", "006-s2c-room-state.hex"},
        {"008", "008-s2c-room-patch-player-joined.hex"},
        {"018", "018-s2c-room-patch-game-started.hex"},
        {"020", "020-s2c-room-patch-turn-market.hex"},
        {"022", "022-s2c-room-patch-items-add.hex"},
        {"024", "024-s2c-room-patch-items-change.hex"},
        {"026", "026-s2c-room-patch-items-remove.hex"},
        {"028", "028-s2c-room-patch-auction-open.hex"},
        {"031", "031-s2c-room-patch-auction-bid.hex"},
        {"033", "033-s2c-room-patch-lock-add.hex"},
        {"035", "035-s2c-room-patch-lock-index.hex"},
        {"037", "037-s2c-room-patch-lock-replaced.hex"},
        {"039", "039-s2c-room-patch-strings-cleared.hex"},
        {"041", "041-s2c-room-patch-money-negative.hex"},
        {"043", "043-s2c-room-patch-auction-replaced.hex"},
        {"045", "045-s2c-room-patch-bot-removed.hex"},
        {"047", "047-s2c-room-patch-game-over.hex"},
    };
    return Capture(files.at(number));
}

TEST(ScriptedRoom, WritesThePatchesTheServerSentInTheCapturedMatch) {
    ScriptedRoom room("pwakvsemf");
    room.ApplyState(CaptureNamed("006"));
    room.ApplyPatch(CaptureNamed("008"));
    // Copies, not references: the bot's entry leaves the map in step 045, while the lambdas below
    // go on using both strings. at() also throws if the two frames above did not leave at least
    // two players.
    const std::string player = room.State().players.Keys().at(0);
    const std::string bot = room.State().players.Keys().at(1);
    ASSERT_EQ(player, "pwakvsemf");
    const std::string at = "players." + player + ".";

    // Each step either scripts the captured change (and must write the same bytes) or replays it.
    struct Step {
        std::string capture;
        std::function<void()> script; // empty: replayed as captured
    };
    // The order matters, because how a change is written depends on what the client already holds:
    // "apple" is new in 022 and goes as text, but in 024 it is known and goes as its index. Within
    // a step the calls follow the order of the captured fields, since fields are written in the
    // order they were first changed.
    const std::vector<Step> steps = {
        {"018",
         [&] {
             room.Set(at + "ready", true);
             room.Set("game.gameStatus", "playing");
         }},
        {"020",
         [&] {
             room.Set("matchState.turnNumber", 1);
             room.Set("matchState.turnState", "market");
             room.Set("matchState.specialist", "trader");
         }},
        {"022",
         [&] {
             room.SetMapEntry(at + "items", "apple", 2);
             room.SetMapEntry(at + "items", "gem", 1);
             room.Set(at + "action", "buy");
             room.Set(at + "lastPlace", "market");
             room.Set(at + "lastDumpsterItem", "a rusty but perfectly serviceable watering can");
         }},
        {"024", [&] { room.SetMapEntry(at + "items", "apple", 5); }},
        {"026", [&] { room.RemoveMapEntry(at + "items", "gem"); }},
        {"028", {}},
        {"031",
         [&] {
             // The writer walks the same state tree the decoder fills, so this path builds on
             // whatever the replayed 028 left there.
             room.Set("matchState.auction.round", 2);
             room.SetMapEntry("matchState.auction.publicBids", player, 300);
             room.Set("matchState.auction.winner", player);
         }},
        {"033", {}},
        {"035", {}},
        {"037", {}},
        {"039", {}},
        {"041",
         [&] {
             room.Set(at + "money", -250);
             room.SetMapEntry(at + "buffs", "speed", -3);
             room.Set(at + "gas", -128);
         }},
        {"043", {}},
        {"045", [&] { room.RemovePlayer(bot); }},
        {"047",
         [&] {
             room.Set("game.gameStatus", "finished");
             room.Set("game.winner", player);
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.capture);
        if (step.script) {
            // The wrapper puts all the step's calls into one frame; without it each call would be
            // sent alone and LastFrame() would hold only the last one.
            room.Patch(step.script);
            EXPECT_EQ(ToHex(room.LastFrame()), ToHex(CaptureNamed(step.capture)));
        } else {
            // Replayed steps still have to be applied, since later scripted steps are encoded
            // against the keys and records they leave behind.
            room.ApplyPatch(CaptureNamed(step.capture));
        }
    }
    EXPECT_EQ(room.State().players.Count(), 1u);
    EXPECT_EQ(room.State().game.winner, player);
}

TEST(ScriptedRoom, ChangesInOnePatchArriveInOneNotificationRound) {
    ScriptedRoom room;
    room.AddPlayer({.id = "p1", .clientId = room.ClientId(), .money = 100, .items = {{"gem", 1}}});
    // Set before the subscriptions below, so this entry's arrival does not show up in `seen`.
    room.SetMapEntry("matchState.buyersState.buyers", "0", "collector");
    std::vector<std::string> seen;
    auto matchSubscription = room.State().matchState.OnChange.Subscribe([&](net::schema::ChangeList changes) {
        std::string fields;
        // Each name is followed by a space, hence the trailing space in the expected string below.
        for (const auto& change : changes) {
            fields += std::string(change.field) + " ";
        }
        seen.push_back("match: " + fields);
    });
    PlayerState* p1 = room.State().players.Get("p1");
    ASSERT_NE(p1, nullptr);
    auto buyersSubscription = room.State().matchState.buyersState.buyers.OnRemove.Subscribe(
        [&](const std::string& key, const std::string&) { seen.push_back("buyer removed: " + key); });

    room.Patch([&] {
        room.Set("matchState.turnState", "DECISION");
        room.Set("matchState.turnNumber", 1);
        room.Set("matchState.turnState", "LOCK"); // the last value of the interval is sent
        room.RemoveMapEntry("matchState.buyersState.buyers", "0");
    });
    // turnState stays first although its final value was set after turnNumber, because a field
    // keeps the place of its first change. buyersState is listed because a ref leading to a nested
    // change is itself written. The single "match:" entry shows that one round covered all four
    // calls.
    EXPECT_EQ(seen,
              (std::vector<std::string>{"buyer removed: 0", "match: turnState turnNumber buyersState "}));
    EXPECT_EQ(room.State().matchState.turnState, "LOCK");
    EXPECT_FALSE(room.State().matchState.buyersState.buyers.Contains("0"));
    // An entry of a one-byte map is removed as the server removes it: its index, then c0.
    room.RemoveMapEntry("players.p1.items", "gem");
    EXPECT_FALSE(p1->items.Contains("gem"));

    // A refused path sends nothing, not even the way down to it.
    seen.clear();
    EXPECT_THROW(room.Set("matchState.auction.noSuchField", 1), std::invalid_argument);
    EXPECT_THROW(room.Set("matchState.turnNumber", "one"), std::invalid_argument);
    // The first Set is valid on its own, but the throw from the second discards the whole block,
    // so turnNumber is still 1 below.
    EXPECT_THROW(room.Patch([&] {
        room.Set("matchState.turnNumber", 2);
        room.Set("players.p1.items", 1); // a map, not an entry
    }),
                 std::invalid_argument);
    // A valid change to another record flushes the writer: anything left over from the refused
    // calls would go out with it and reach the matchState listener.
    room.Set("game.gameStatus", "PLAYING");
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(room.State().matchState.turnNumber, 1);
    // The first two bytes are the indexes of game and gameStatus, a7 is the MessagePack header of
    // a 7-character string, the next seven bytes spell PLAYING, and c1 closes the nested struct.
    EXPECT_EQ(ToHex(room.LastFrame()), "0000a7504c4159494e47c1"); // game: gameStatus only
}

TEST(ScriptedRoom, RecordsCommandsAsTheirWirePayloadAndLeaves) {
    ScriptedRoom room;
    room.Send(CommandMessage("ready"));
    room.Send(CommandMessage("sell_items", SaleArgs{"grocer", {"apple", "gem"}}));
    room.Leave(true);
    ASSERT_EQ(room.SentNames(), (std::vector<std::string>{"ready", "sell_items"}));
    EXPECT_TRUE(room.Sent()[0].args.is_null());
    // The inner {"apple", "gem"} becomes a JSON array, as its elements are not key-value pairs,
    // while the outer list of pairs becomes an object.
    EXPECT_EQ(room.Sent()[1].args, nlohmann::json({{"buyerId", "grocer"}, {"items", {"apple", "gem"}}}));
    EXPECT_EQ(room.Leaves(), std::vector<bool>{true});
    // Leave() only records the call; the room's state changes when ReportLeft() is called.
    EXPECT_FALSE(room.Left());
    room.ReportLeft();
    EXPECT_TRUE(room.Left());
}

// The fixture supplies `log`, where the listener's exception is expected to arrive.
class ScriptedRoomLogTest : public GameTestEngine {};

TEST_F(ScriptedRoomLogTest, AListenerThatThrowsIsLoggedAsAnErrorAndTheOthersStillRun) {
    ScriptedRoom room;
    int calls = 0;
    // Subscribed ahead of the counting listener, so that a count of 1 shows the throw did not stop
    // the round.
    auto first = room.State().game.OnChange.Subscribe(
        [](net::schema::ChangeList) { throw std::runtime_error("no such buyer"); });
    auto second = room.State().game.OnChange.Subscribe([&](net::schema::ChangeList) { ++calls; });
    room.Set("game.gameStatus", "PLAYING");
    EXPECT_EQ(calls, 1);
    // Comparing the whole list also checks that the exception was logged just once and that no
    // other error was.
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"State listener threw: no such buyer"});
}

} // namespace
} // namespace Korvadel::Testing
