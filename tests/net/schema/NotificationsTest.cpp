// What listeners see: a whole frame, records kept in place, safe unsubscribing, caught exceptions,
// and the map reads game code relies on.
#include "net/schema/StateDecoder.h"

#include "GlobalState.h"
#include "SchemaTestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace schema_test {
namespace {

using net::schema::ChangeList;
using net::schema::StateDecoder;
using net::schema::Subscription;

// Replays captured frames through a StateDecoder and checks what listeners on records and maps are
// told, and what the tree reads as while they run. The fixture applies the full state and the
// patch that adds the players, so its tests start with pwakvsemf and bot-1 present. Later captures
// are patches that build on one another, so they are applied in ascending order. The decoder works
// on the state it is given, so state is declared first and destroyed last.
struct Session : testing::Test {
    GlobalState state;
    StateDecoder decoder{state};
    void SetUp() override {
        ASSERT_FALSE(decoder.ApplyState(Capture("006-s2c-room-state.hex")));
        ASSERT_FALSE(decoder.ApplyPatch(Capture("008-s2c-room-patch-player-joined.hex")));
    }
};

TEST_F(Session, ListenersSeeTheWholeFrameAppliedAndChildrenBeforeParents) {
    // In 018 the players field comes before game on the wire; a player's listener already sees the
    // new gameStatus, and the root reports after the player.
    PlayerState* player = state.players.Get("pwakvsemf");
    ASSERT_NE(player, nullptr);
    std::vector<std::string> seen;
    Subscription onPlayer = player->OnChange.Subscribe([&](ChangeList changes) {
        // gameStatus is read from the tree, not from the change list. The player's first change is
        // ready, so the entry is player:ready:playing only if game was already updated when this
        // ran.
        seen.push_back("player:" + std::string(changes.front().field) + ":" + state.game.gameStatus);
    });
    Subscription onRoot = state.OnChange.Subscribe([&](ChangeList changes) {
        for (const auto& change : changes) {
            seen.push_back("root:" + std::string(change.field));
        }
    });
    ASSERT_FALSE(decoder.ApplyPatch(Capture("018-s2c-room-patch-game-started.hex")));
    EXPECT_EQ(seen, (std::vector<std::string>{"player:ready:playing", "root:players", "root:game"}));
    EXPECT_EQ(state.players.Get("pwakvsemf"), player); // updated in place
}

TEST_F(Session, ChangesCarryNewAndPreviousValuesInWireOrder) {
    std::vector<std::string> seen;
    Subscription sub = state.matchState.auction.OnChange.Subscribe([&](ChangeList changes) {
        for (const auto& change : changes) {
            // items is a map and status a text, for which AsInt32 gives 0, so items=0<-0 checks
            // only the field's name and place. The round entries also check the numbers.
            seen.push_back(std::string(change.field) + "=" + std::to_string(change.value.AsInt32()) + "<-" +
                           std::to_string(change.previousValue.AsInt32()));
        }
    });
    for (const char* frame : {"018-s2c-room-patch-game-started.hex", "020-s2c-room-patch-turn-market.hex",
                              "022-s2c-room-patch-items-add.hex", "024-s2c-room-patch-items-change.hex",
                              "026-s2c-room-patch-items-remove.hex", "028-s2c-room-patch-auction-open.hex",
                              "031-s2c-room-patch-auction-bid.hex"}) {
        ASSERT_FALSE(decoder.ApplyPatch(Capture(frame)));
    }
    // 028: items, status, round 0 -> 1; 031: round 1 -> 2, publicBids, winner.
    EXPECT_EQ(seen, (std::vector<std::string>{"items=0<-0", "status=0<-0", "round=1<-0", "round=2<-1",
                                              "publicBids=0<-0", "winner=0<-0"}));
    EXPECT_EQ(state.matchState.auction.publicBids.Get("pwakvsemf"), 300);
    EXPECT_EQ(state.matchState.auction.publicBids.Get("nobody"), 0);
}

// A ref set to null (c0) keeps its record object, emptied and unassigned, and reports None.
TEST_F(Session, ARefSetToNullEmptiesItsRecordInPlace) {
    for (const char* frame : {"018-s2c-room-patch-game-started.hex", "020-s2c-room-patch-turn-market.hex",
                              "022-s2c-room-patch-items-add.hex", "028-s2c-room-patch-auction-open.hex"}) {
        ASSERT_FALSE(decoder.ApplyPatch(Capture(frame)));
    }
    AuctionState& auction = state.matchState.auction;
    // Without content here, the emptiness checks after the patch would pass even if nothing was
    // cleared.
    ASSERT_GT(auction.items.Count(), 0U);
    ASSERT_FALSE(auction.status.empty());
    std::vector<std::string> seen;
    Subscription sub = state.matchState.OnChange.Subscribe([&](ChangeList changes) {
        for (const auto& change : changes) {
            seen.push_back(std::string(change.field) + (change.value.IsNone() ? "=none" : "=set") +
                           (change.previousValue.record == &auction ? "<-auction" : "<-?"));
        }
    });
    // 01 is matchState, 04 its auction, c0 the null and c1 the end of matchState. The auction has
    // no c1 of its own, since a null has no body.
    ASSERT_FALSE(decoder.ApplyPatch(FromHex("0104c0c1")));
    EXPECT_EQ(seen, (std::vector<std::string>{"auction=none<-auction"}));
    EXPECT_EQ(&state.matchState.auction, &auction);
    EXPECT_FALSE(state.matchState.HasValue("auction"));
    EXPECT_EQ(auction.items.Count(), 0U);
    EXPECT_EQ(auction.status, "");
    EXPECT_EQ(auction.minimumBid, 0);
    EXPECT_EQ(TreeToJson(state)["matchState"].count("auction"), 0U);
}

TEST_F(Session, ListenersMayUnsubscribeThemselvesAndOthersDuringANotification) {
    int first = 0;
    int second = 0;
    Subscription secondSub;
    // The callback refers to firstSub inside its own initialiser, which works because it runs only
    // when a frame is applied. It is subscribed before secondSub so that it runs first and can
    // cancel the second within the same notification.
    Subscription firstSub = state.game.OnChange.Subscribe([&](ChangeList) {
        ++first;
        firstSub.Unsubscribe();
        secondSub.Unsubscribe();
    });
    secondSub = state.game.OnChange.Subscribe([&](ChangeList) { ++second; });
    ASSERT_FALSE(decoder.ApplyPatch(Capture("018-s2c-room-patch-game-started.hex")));
    // Sets gameStatus to x, a second real change: first would become 2 if its own Unsubscribe had
    // not taken effect.
    ASSERT_FALSE(decoder.ApplyPatch(FromHex("0000a178c1")));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);

    int byId = 0;
    // AddListener gives back an id for RemoveListener instead of a Subscription. The value y is
    // counted and z comes after the removal, so byId ends at 1.
    auto id = state.game.OnChange.AddListener([&](ChangeList) { ++byId; });
    ASSERT_FALSE(decoder.ApplyPatch(FromHex("0000a179c1")));
    state.game.OnChange.RemoveListener(id);
    ASSERT_FALSE(decoder.ApplyPatch(FromHex("0000a17ac1")));
    EXPECT_EQ(byId, 1);
}

std::vector<std::string> reported;
void Collect(std::string_view message) {
    // Stores a copy, since the view may point into an exception that is gone once the handler
    // returns.
    reported.emplace_back(message);
}

TEST_F(Session, AThrowingListenerIsReportedAndEverythingElseStillRuns) {
    reported.clear();
    net::schema::SetListenerErrorHandler(&Collect);
    int after = 0;
    int root = 0;
    // The throwing listener is subscribed before good on the same record, so after reaches 1 only
    // if the rest of the list runs past the exception. top does the same check for the parent,
    // which is notified after its children.
    Subscription bad =
        state.game.OnChange.Subscribe([](ChangeList) { throw std::runtime_error("listener broke"); });
    Subscription good = state.game.OnChange.Subscribe([&](ChangeList) { ++after; });
    Subscription top = state.OnChange.Subscribe([&](ChangeList) { ++root; });
    // EXPECT rather than ASSERT, so a failure here still reaches the reset of the handler, which
    // is not tied to this decoder and could stay set for later tests.
    EXPECT_FALSE(decoder.ApplyPatch(Capture("018-s2c-room-patch-game-started.hex")));
    net::schema::SetListenerErrorHandler(nullptr);
    EXPECT_EQ(reported, std::vector<std::string>{"listener broke"});
    EXPECT_EQ(after, 1);
    EXPECT_EQ(root, 1);
}

TEST(Notifications, AListenerMayDestroyTheStateAndDecoder) {
    auto state = std::make_unique<GlobalState>();
    auto decoder = std::make_unique<StateDecoder>(*state);
    int calls = 0;
    state->players.OnAdd.AddListener([&](const std::string&, PlayerState&) {
        ++calls;
        // The decoder goes first because it refers to the state. The state goes last because it
        // holds the listener being run, and nothing captured is used after that.
        decoder.reset();
        state.reset();
    });
    // OnAdd must not fire for this frame, or the decoder would be null on the next line.
    ASSERT_FALSE(decoder->ApplyState(Capture("006-s2c-room-state.hex")));
    EXPECT_FALSE(decoder->ApplyPatch(Capture("008-s2c-room-patch-player-joined.hex")));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(state, nullptr);
}

TEST_F(Session, RemovedRecordsAreReadableInTheirNotificationsAndMapReadsFollowInsertionOrder) {
    for (const char* frame : {"018-s2c-room-patch-game-started.hex", "020-s2c-room-patch-turn-market.hex",
                              "022-s2c-room-patch-items-add.hex", "024-s2c-room-patch-items-change.hex"}) {
        ASSERT_FALSE(decoder.ApplyPatch(Capture(frame)));
    }
    const PlayerState& player = *state.players.Get("pwakvsemf");
    EXPECT_EQ(player.items.Keys(), (std::vector<std::string>{"apple", "gem"}));
    EXPECT_EQ(player.items.Values(), (std::vector<std::int32_t>{5, 1}));
    EXPECT_TRUE(player.items.Contains("gem"));
    EXPECT_FALSE(player.items.Contains("pear"));
    // A missing key gives a default that depends on the map's value type: 0 for numbers, an empty
    // text, and a null pointer for records, which must be checked before use.
    EXPECT_EQ(player.items.Get("pear"), 0);
    EXPECT_EQ(state.matchState.buyersState.buyers.Get("b9"), "");
    EXPECT_EQ(state.players.Get("nobody"), nullptr);

    std::string removedName;
    bool recordRemoved = false;
    // One removal is heard in two places: the record's own OnRemove, which passes nothing, and the
    // map's, which passes the key and the record.
    state.players.Get("bot-1")->OnRemove.AddListener([&] { recordRemoved = true; });
    Subscription sub = state.players.OnRemove.Subscribe(
        [&](const std::string& key, PlayerState& removed) { removedName = key + ":" + removed.name; });
    for (const char* frame :
         {"026-s2c-room-patch-items-remove.hex", "028-s2c-room-patch-auction-open.hex",
          "031-s2c-room-patch-auction-bid.hex", "033-s2c-room-patch-lock-add.hex",
          "035-s2c-room-patch-lock-index.hex", "037-s2c-room-patch-lock-replaced.hex",
          "039-s2c-room-patch-strings-cleared.hex", "041-s2c-room-patch-money-negative.hex",
          "043-s2c-room-patch-auction-replaced.hex", "045-s2c-room-patch-bot-removed.hex"}) {
        ASSERT_FALSE(decoder.ApplyPatch(Capture(frame)));
    }
    EXPECT_TRUE(recordRemoved);
    EXPECT_EQ(removedName, "bot-1:Bot");
    EXPECT_EQ(state.players.Keys(), std::vector<std::string>{"pwakvsemf"});
    EXPECT_EQ(&player, state.players.Get("pwakvsemf"));
    EXPECT_EQ(decoder.Stats().framesRefused, 0U);
}

} // namespace
} // namespace schema_test
