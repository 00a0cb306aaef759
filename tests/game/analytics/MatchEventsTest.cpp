// MatchEvents: every match event's parameters, in order, with their kinds, from the facts of a moment.
#include "game/analytics/MatchEvents.h"

#include "DescribeEvent.h"
#include "analytics/WireFormat.h"
#include "game/protocol/ServerGameConfig.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace Korvadel::Networking {
namespace {

using Korvadel::Testing::Describe;
using Scripts::Networking::BuyerConfig;
using Scripts::Networking::CategoriesConfig;
using Scripts::Networking::ItemConfig;

ItemConfig Item(const std::string& id, float value, const std::string& category) {
    ItemConfig item;
    item.id = id;
    item.value = value;
    item.category = category;
    return item;
}

// The baseline configuration that the expected strings in these tests are worked out from.
// Changing a figure here changes them: the starting money of 1000 is what player_profit is
// measured against, the bonus of 12.5 appears as combo_bonus_value, and the order of the
// categories is the order of the boost counts in turn_started. A test that needs other rules
// alters its own copy.
ServerGameConfig Config() {
    ServerGameConfig config;
    // Turn 3, the turn Facts() sets, is in this list, so auction_available is True and an auction
    // nobody attends counts as ignored unless a test changes the turn or the list.
    config.gameParameters.auctionTurns = {3, 6, 9};
    // Counted from the end of the lot: of five auction items the first three are visible and the
    // last two hidden.
    config.gameParameters.auctionHiddenItemsAmount = 2;
    config.gameParameters.startingMoney = 1000;
    BuyerConfig buyer;
    buyer.bonus = 12.5f;
    config.buyers.Set("buyer_a", buyer);
    for (const char* id : {"antiques", "tech", "art"}) {
        CategoriesConfig category;
        category.id = id;
        config.categories.Set(id, category);
    }
    config.items.Set("vase", Item("vase", 100.0f, "antiques"));
    // The half is there on purpose: it shows where a boosted valuation drops the fraction, as the
    // auction value test below relies on.
    config.items.Set("laptop", Item("laptop", 250.5f, "tech"));
    config.items.Set("clock", Item("clock", 80.9f, "antiques"));
    config.items.Set("lamp", Item("lamp", 40.0f, "art"));
    config.items.Set("statue", Item("statue", 300.0f, "art"));
    return config;
}

// The client id is derived from the id, so "me" gets "client-me", which is what
// MatchFacts::clientId must equal for the local player to be found. Players are bots unless the
// caller says otherwise, and number_of_users counts only those passed as false. Gas 7 and one lock
// token are the same for everybody.
PlayerFacts Player(const std::string& id, std::int32_t money, const std::string& action, bool isBot = true) {
    PlayerFacts player;
    player.id = id;
    player.clientId = "client-" + id;
    player.money = money;
    player.gas = 7;
    player.lockTokens = 1;
    player.action = action;
    player.isBot = isBot;
    return player;
}

// Room "R1" on turn 3: the local player "me" (a person), a bot "b1" and a second person "p2".
MatchFacts Facts(const std::string& localAction = "BUYER") {
    MatchFacts facts;
    facts.roomId = "R1";
    facts.clientId = "client-me";
    facts.turnNumber = 3;
    PlayerFacts me = Player("me", 1250, localAction, false);
    // Both last results are filled in whatever the action is, so a test can tell that the event
    // reports only the one belonging to the chosen destination.
    me.lastDumpsterItem = "vase";
    me.lastSpecialistBuff = "tech";
    // Listed without antiques, and not in the order of a full category list: turn_started still
    // has to report antiques as 0.
    me.buffs = {{"tech", 1}, {"art", 2}};
    // The tests reach into this vector by index: 0 is the bot, 1 the local player, 2 the second
    // person. The local player is deliberately not first, and the order also decides ties in the
    // final ranking.
    facts.players = {Player("b1", 900, "DUMPSTER"), me, Player("p2", 1500, "GAS_STATION", false)};
    return facts;
}

TEST(MatchEvents, MatchStartedAndTheAuctionTurnsText) {
    EXPECT_EQ(
        Describe(MatchEvents::MatchStarted(Facts(), Config(), 4)),
        "match_started(room_id:s=R1, avatar_chosen:i=4, number_of_users:i=2, auction_order:s=[ 3 ,6 ,9])");
    // The text opens with "[ ", puts " ," before each number after the first, and closes with "]"
    // without a space. The uneven spacing is part of the expected value, so {3, 6, 9} becomes "[ 3
    // ,6 ,9]" and an empty list leaves just "[ ]".
    EXPECT_EQ(MatchEvents::GetAuctionTurnsString({3, 6, 9}), "[ 3 ,6 ,9]");
    EXPECT_EQ(MatchEvents::GetAuctionTurnsString({4}), "[ 4]");
    EXPECT_EQ(MatchEvents::GetAuctionTurnsString({}), "[ ]");
    EXPECT_EQ(MatchEvents::GetAuctionTurnsString({12, 100}), "[ 12 ,100]");
}

TEST(MatchEvents, TurnFinishedByTheLocalPlayersAction) {
    const std::string common =
        "turn_finished(room_id:s=R1, current_turn:i=3, sc_count:i=1250, gas_count:i=7, "
        "token_count:i=1, destination_chosen:s=";
    // The total comes before the figure without boosts: 430 ends up in combo_total_profit and 380
    // in combo_default_profit. Swapping the two would still compile.
    const SaleFacts sale{"buyer_a", 430, 380};
    struct Case {
        const char* what;
        std::string action;
        SaleFacts sale;
        std::string expected;
    };
    // The same sale is handed in for nearly every action, which shows that the combo parameters
    // depend on the action being BUYER and not merely on a sale being present. "Specialist" is
    // recognised in spite of its letter case, yet destination_chosen repeats it as written.
    const std::vector<Case> cases = {
        {"a sale", "BUYER", sale,
         common + "BUYER, auction_available:s=True, combo_sold_id:s=buyer_a, combo_bonus_value:d=12.5, "
                  "combo_default_profit:i=380, combo_total_profit:i=430)"},
        {"the buyers without a sale", "BUYER", SaleFacts{}, common + "BUYER, auction_available:s=True)"},
        {"the dumpster", "DUMPSTER", sale,
         common + "DUMPSTER, auction_available:s=True, dumpster_item_obtained:s=vase)"},
        {"the specialist", "Specialist", sale,
         common + "Specialist, auction_available:s=True, boost_category_obtained:s=tech)"},
        {"the gas station", "GAS_STATION", sale, common + "GAS_STATION, auction_available:s=True)"},
        {"no action: the decision timed out", "", sale,
         common + "gas_station_timeout, auction_available:s=True)"},
    };
    for (const Case& c : cases) {
        MatchFacts facts = Facts(c.action);
        facts.players[0].action = "AUCTION"; // someone went: no "auction_ignored"
        EXPECT_EQ(Describe(MatchEvents::TurnFinished(facts, Config(), c.sale)), c.expected) << c.what;
    }
}

// A bonus is held as a float: the event carries the decimal the configuration wrote, not the float
// widened (0.3f is 0.30000001192092896 as a double).
TEST(MatchEvents, TheSalesBonusIsTheConfiguredDecimal) {
    // 12.5, 0.0 and 2.0 fit a float exactly and would pass with plain widening too; 0.3, 1.1 and
    // 0.05 do not, so they are the values that catch a lost conversion. Zero also shows that a
    // sale without a bonus still carries the parameter.
    for (const double configured : {0.3, 1.1, 12.5, 0.0, 2.0, 0.05}) {
        ServerGameConfig config = Config();
        BuyerConfig buyer;
        buyer.bonus = static_cast<float>(configured);
        config.buyers.Set("buyer_a", buyer);
        const auto events = MatchEvents::TurnFinished(Facts("BUYER"), config, SaleFacts{"buyer_a", 430, 380});
        // The front event is turn_finished; auction_ignored follows it here, since turn 3 is an
        // auction turn and no player chose the auction. The reference points into the events
        // vector, which therefore has to stay a named variable.
        const auto& parameters = events.front().parameters;
        const auto bonus = std::find_if(parameters.begin(), parameters.end(),
                                        [](const auto& p) { return p.name == "combo_bonus_value"; });
        ASSERT_NE(bonus, parameters.end());
        // The comparison is exact, with no tolerance, and std::get throws if the value is held as
        // another kind than double.
        EXPECT_EQ(std::get<double>(bonus->value), configured);
    }
}

// Every event of one turn names that turn as the room numbers it, the number the turn strip shows.
TEST(MatchEvents, EveryEventOfATurnCarriesItsTurnNumber) {
    MatchFacts facts = Facts("AUCTION");
    // With the local player this makes two bidders. Both auction events are dereferenced below
    // without a check, so the facts must be such that each of them exists.
    facts.players[0].action = "AUCTION";
    facts.auctionItems = {{"0", "vase"}, {"1", "laptop"}, {"2", "clock"}};
    // Differs from the 3 that Facts() sets, so a number not read from the facts would show, and it
    // is still one of the configured auction turns.
    facts.turnNumber = 6;
    const ServerGameConfig config = Config();
    const std::vector<AnalyticsEvent> events = {MatchEvents::TurnStarted(facts, config),
                                                *MatchEvents::AuctionStarted(facts, config),
                                                *MatchEvents::AuctionFinished(facts, config),
                                                MatchEvents::PlayerChooseLock(facts),
                                                MatchEvents::PlayerChooseNoLock(facts),
                                                MatchEvents::PlayerLocked(facts),
                                                MatchEvents::TurnFinished(facts, config, {}).front()};
    for (const AnalyticsEvent& event : events) {
        const auto turn = std::find_if(event.parameters.begin(), event.parameters.end(),
                                       [](const auto& p) { return p.name == "current_turn"; });
        ASSERT_NE(turn, event.parameters.end()) << event.name;
        EXPECT_EQ(std::get<std::int64_t>(turn->value), 6) << event.name;
    }
}

// A category id that is no valid parameter name still has its boosts reported, under a valid name.
TEST(MatchEvents, CategoryIdsThatAreNoParameterNamesAreMappedToValidOnes) {
    struct Case {
        std::string id;
        std::string name;
    };
    // The rules behind the names: each byte that is no letter, digit or underscore becomes "_", so
    // a two-byte character gives two; a name that starts with no letter, or would start with
    // "ga_", gets "c_" in front; the id is cut so that with the 12 characters of "_boost_count"
    // the name has at most 40, hence 28 of the 40 x. Order matters, because a name already taken
    // gets "_2": "home-decor" must come before "home decor".
    const std::vector<Case> cases = {
        {"Tech", "Tech_boost_count"},
        {"home-decor", "home_decor_boost_count"},
        {"3d prints", "c_3d_prints_boost_count"},
        {"_misc", "c__misc_boost_count"},
        {"", "c__boost_count"},
        {"ga", "c_ga_boost_count"},
        {"caf\xc3\xa9", "caf___boost_count"},
        {std::string(40, 'x'), std::string(28, 'x') + "_boost_count"},
        {"home decor", "home_decor_2_boost_count"}, // "home-decor" took the plain name
    };
    ServerGameConfig config = Config();
    // Drops antiques, tech and art, so that the configured categories are exactly the cases, in
    // their order.
    config.categories = {};
    MatchFacts facts = Facts();
    for (const Case& c : cases) {
        CategoriesConfig category;
        category.id = c.id;
        config.categories.Set(c.id, category);
        facts.players[1].buffs.emplace_back(c.id, 1);
    }
    const AnalyticsEvent event = MatchEvents::TurnStarted(facts, config);
    std::string error;
    std::string json;
    // Comparing names alone would only prove the table right; running the event through the real
    // encoder proves that the wire format accepts every one of them.
    EXPECT_TRUE(analytics::WireFormat::EncodeEvent(event.name, event.parameters, 0, "id", json, error))
        << error;
    // The boost counts close the event, so they are found by counting back from its end: 6 fixed
    // parameters and 9 cases give 15, and the first boost count is at index 6.
    const std::size_t first = event.parameters.size() - cases.size();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(event.parameters[first + i].name, cases[i].name) << cases[i].id;
        // Compares the whole variant, so the count must be an integer as well as 1.
        EXPECT_EQ(event.parameters[first + i].value, analytics::ParameterValue(std::int64_t{1}))
            << cases[i].id;
    }
}

TEST(MatchEvents, AnOpenAuctionNobodyWentToIsIgnoredAfterTurnFinished) {
    MatchFacts facts = Facts("DUMPSTER");
    const auto events = MatchEvents::TurnFinished(facts, Config(), {});
    ASSERT_EQ(events.size(), 2U);
    EXPECT_EQ(Describe(events[1]), "auction_ignored(room_id:s=R1)");
    facts.turnNumber = 4; // not an auction turn
    EXPECT_EQ(MatchEvents::TurnFinished(facts, Config(), {}).size(), 1U);
}

TEST(MatchEvents, TurnStartedLooksAtTheTurnItStartsAndListsEveryCategoryInConfigurationOrder) {
    // Turn 4 ends, turn 5 (an auction turn) starts.
    ServerGameConfig config = Config();
    config.gameParameters.auctionTurns = {5};
    MatchFacts facts = Facts("DUMPSTER");
    facts.turnNumber = 4;
    const auto finished = MatchEvents::TurnFinished(facts, config, {});
    // Had TurnFinished looked ahead to turn 5, an auction turn with no player at the auction,
    // auction_ignored would be here as a second event.
    ASSERT_EQ(finished.size(), 1U);
    EXPECT_NE(Describe(finished[0]).find("auction_available:s=False"), std::string::npos);
    facts.turnNumber = 5;
    // The order antiques, tech, art comes from the configuration; the player's own buffs start
    // with tech and have no antiques entry.
    EXPECT_EQ(
        Describe(MatchEvents::TurnStarted(facts, config)),
        "turn_started(room_id:s=R1, current_turn:i=5, sc_count:i=1250, gas_count:i=7, token_count:i=1, "
        "auction_available:s=True, antiques_boost_count:i=0, tech_boost_count:i=1, art_boost_count:i=2)");
}

TEST(MatchEvents, AuctionEventsOnlyWithTheLocalPlayerAmongOtherThanOneBidder) {
    MatchFacts facts = Facts("AUCTION");
    facts.auctionItems = {{"0", "vase"}, {"1", "laptop"}, {"2", "clock"}, {"3", "lamp"}, {"4", "statue"}};
    EXPECT_EQ(Describe(MatchEvents::AuctionStarted(facts, Config())), "none") << "alone at the auction";
    EXPECT_EQ(Describe(MatchEvents::AuctionFinished(facts, Config())), "none") << "alone at the auction";

    facts.players[0].action = "auction"; // letter case does not matter
    // auction_players is 2, the bot and the local player. The event names all five items, the
    // hidden ones included, and gives only the number of hidden ones next to them.
    EXPECT_EQ(
        Describe(MatchEvents::AuctionStarted(facts, Config())),
        "auction_started(current_turn:i=3, room_id:s=R1, auction_players:i=2, auction_item_1_id:s=vase, "
        "auction_item_2_id:s=laptop, auction_item_3_id:s=clock, auction_item_4_id:s=lamp, "
        "auction_item_5_id:s=statue, hidden_items_count:i=2)");

    facts.players[2].action = "GAS_STATION";
    facts.players[1].action = "BUYER"; // the local player elsewhere
    EXPECT_EQ(Describe(MatchEvents::AuctionStarted(facts, Config())), "none");
}

TEST(MatchEvents, AuctionFinishedValuesTheLotWithTheLocalPlayersBoosts) {
    MatchFacts facts = Facts("AUCTION");
    facts.players[0].action = "AUCTION";
    // Replaces the buffs from Facts(), whose two art boosts would otherwise apply to the hidden
    // lamp and statue.
    facts.players[1].buffs = {{"tech", 1}}; // one boost, in the second item's category only
    // 100, 250.5 (x2), 80 visible; 40, 300 hidden.
    ServerGameConfig config = Config();
    config.items.Set("clock", Item("clock", 80.0f, "other"));
    facts.auctionItems = {{"0", "vase"}, {"1", "laptop"}, {"2", "clock"}, {"3", "lamp"}, {"4", "statue"}};
    facts.auctionPublicBids = {{"b1", 300}, {"p2", 120}};
    facts.auctionWinner = "b1";
    // The fraction goes before the boost is applied: 100 + 250 * 2 + 80 = 680, whereas doubling
    // 250.5 first would give 681.
    EXPECT_EQ(MatchEvents::GetAuctionVisibleValue(facts, config), 680);
    EXPECT_EQ(MatchEvents::GetAuctionHiddenValue(facts, config), 340);
    // The local player has no entry among the public bids, which is reported as a bid of 0;
    // winners_bid is looked up under the winner's id, giving 300 for "b1".
    EXPECT_EQ(Describe(MatchEvents::AuctionFinished(facts, config)),
              "auction_finished(current_turn:i=3, room_id:s=R1, auction_visible_value:i=680, "
              "auction_hidden_value:i=340, winners_bid:i=300, player_bid:i=0, player_got_auction:s=False)");
    // Now the winner and the local player are the same, so both bid parameters come from this one
    // entry.
    facts.auctionPublicBids.emplace_back("me", 310);
    facts.auctionWinner = "me";
    EXPECT_NE(Describe(MatchEvents::AuctionFinished(facts, config))
                  .find("winners_bid:i=310, player_bid:i=310, "
                        "player_got_auction:s=True"),
              std::string::npos);
}

TEST(MatchEvents, LockEvents) {
    // The two choice events differ in nothing but their names, and lock_players is the text "null"
    // in both; player_locked leaves that parameter out.
    const MatchFacts facts = Facts("SPECIALIST");
    EXPECT_EQ(Describe(MatchEvents::PlayerChooseLock(facts)),
              "player_choose_lock(current_turn:i=3, room_id:s=R1, lock_players:s=null, "
              "destination_chosen:s=SPECIALIST)");
    EXPECT_EQ(Describe(MatchEvents::PlayerChooseNoLock(facts)),
              "player_choose_no_lock(current_turn:i=3, room_id:s=R1, lock_players:s=null, "
              "destination_chosen:s=SPECIALIST)");
    EXPECT_EQ(Describe(MatchEvents::PlayerLocked(facts)),
              "player_locked(current_turn:i=3, room_id:s=R1, destination_chosen:s=SPECIALIST)");
}

TEST(MatchEvents, MatchFinishedRanksLowestFirst) {
    MatchFacts facts = Facts();
    facts.players[0].money = 800;
    facts.players[1].money = 1500; // the local player, the richest
    facts.players[2].money = 1200;
    // Positions count from 0 at the poorest, so the richest of three is at 2 and
    // first_position_score is the lowest sum. The profit is 1500 - 1000 starting money = 500.
    EXPECT_EQ(Describe(MatchEvents::MatchFinished(facts, Config())),
              "match_finished(room_id:s=R1, number_of_users:i=2, player_profit:i=500, final_position:i=2, "
              "first_position_score:i=800, second_position_score:i=1200, third_position_score:i=1500)");
    // Equal money keeps the map's order: the bot before the local player.
    facts.players[0].money = 1500;
    // Sorted, this is p2 (1200), b1 (1500), me (1500). The sort has to be stable: if the tie were
    // turned round, the local player would be at 1.
    EXPECT_NE(Describe(MatchEvents::MatchFinished(facts, Config())).find("final_position:i=2"),
              std::string::npos);
    // With all three at 1500 the ranking is simply the vector's order, b1, me, p2, which puts the
    // local player at 1.
    facts.players[2].money = 1500;
    EXPECT_NE(Describe(MatchEvents::MatchFinished(facts, Config())).find("final_position:i=1"),
              std::string::npos);
    // Two players: the empty third place reports 0.
    facts.players.pop_back();
    EXPECT_NE(Describe(MatchEvents::MatchFinished(facts, Config())).find("third_position_score:i=0"),
              std::string::npos);
}

TEST(MatchEvents, NoLocalPlayerIsAnErrorNotAnEvent) {
    MatchFacts facts = Facts();
    // Matches no player's client id, so the search for the local player fails although the three
    // players are still there.
    facts.clientId = "someone-else";
    EXPECT_THROW(MatchEvents::TurnStarted(facts, Config()), std::runtime_error);
    EXPECT_THROW(MatchEvents::MatchFinished(facts, Config()), std::runtime_error);
    EXPECT_NO_THROW(MatchEvents::MatchStarted(facts, Config(), 0)); // needs no local player
}

} // namespace
} // namespace Korvadel::Networking
