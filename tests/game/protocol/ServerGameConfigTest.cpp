// The reading rules of the configuration message: defaults for absent members, truncation, numeric
// texts, document order, and what an unreadable message does.
#include "game/protocol/ServerGameConfig.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace Korvadel::Scripts::Networking;

namespace {

// Close to what the reference server sends.
const char* const FullMessage = R"({
  "configs": {"MAX_PLAYERS": 3, "STARTING_MONEY": 1000, "ITEM_LIMIT": 6, "STARTING_GAS": 10,
              "DECISION_TIMEOUT": 15900, "LOCK_TIMEOUT": 5000, "LOCK_COST": 1, "ACTION_TIMEOUT": 20000,
              "BUYER_AMOUNT": 3, "BUFF_VALUE": 1, "AUCTION_DURATION": 10000,
              "AUCTION_DURATION_ADDITIONAL": 2000, "MINIMUM_BID": 50, "AUCTION_ITEM_AMOUNT": 3,
              "FINAL_TURN": 10, "STARTING_LOCK_TOKENS": 1, "MAX_LOCK_TOKENS": 2,
              "AUCTION_HIDDEN_ITEMS_AMOUNT": 1},
  "auctionTurns": [3, 6],
  "buyers": {"b2": {"bonus": 1.5, "categories": ["tech", "toys"], "name": "Zed", "asset": "zed"},
             "b1": {"bonus": 0, "categories": [], "name": "Amy", "asset": "amy"}},
  "items": {"radio": {"id": "radio", "price": 12.5, "category": "tech", "name": "Radio", "archive": "radio"},
            "bear": {"id": "bear", "value": 40, "category": "toys", "name": "Bear", "archive": "bear"}},
  "categories": {"toys": {"id": "toys"}, "tech": {"id": "tech"}}
})";

// Collects the keys in iteration order without sorting them, so that comparing the result also
// checks the catalogue's order.
template <class T>
std::vector<std::string> Keys(const Catalogue<T>& catalogue) {
    std::vector<std::string> keys;
    for (const auto& entry : catalogue) {
        keys.push_back(entry.first);
    }
    return keys;
}

} // namespace

// The message deliberately lists b2 before b1, radio before bear and toys before tech. A container
// sorted by key would return the reverse each time and fail the key checks.
TEST(ServerGameConfig, ReadsEveryPartInDocumentOrder) {
    ServerGameConfig config(FullMessage);
    const GameParameters& p = config.gameParameters;
    EXPECT_EQ(p.maxPlayers, 3);
    EXPECT_EQ(p.startingMoney, 1000);
    EXPECT_EQ(p.itemLimit, 6);
    EXPECT_EQ(p.startingGas, 10);
    EXPECT_EQ(p.decisionTimeout, 15900); // stored unchanged; the timer makes whole seconds of it
    EXPECT_EQ(p.lockTimeout, 5000);
    EXPECT_EQ(p.lockCost, 1);
    EXPECT_EQ(p.actionTimeout, 20000);
    EXPECT_EQ(p.buyerAmount, 3);
    EXPECT_EQ(p.buffValue, 1);
    EXPECT_EQ(p.auctionDuration, 10000);
    EXPECT_EQ(p.auctionDurationAdditional, 2000);
    EXPECT_EQ(p.minimumBid, 50);
    EXPECT_EQ(p.auctionItemAmount, 3);
    EXPECT_EQ(p.finalTurn, 10);
    EXPECT_EQ(p.startingLockTokens, 1);
    EXPECT_EQ(p.maxLockTokens, 2);
    EXPECT_EQ(p.auctionHiddenItemsAmount, 1);
    EXPECT_EQ(p.auctionTurns, (std::vector<std::int32_t>{3, 6}));

    EXPECT_EQ(Keys(config.buyers), (std::vector<std::string>{"b2", "b1"}));
    EXPECT_EQ(Keys(config.items), (std::vector<std::string>{"radio", "bear"}));
    EXPECT_EQ(Keys(config.categories), (std::vector<std::string>{"toys", "tech"}));

    const BuyerConfig& zed = config.buyers.at("b2");
    EXPECT_FLOAT_EQ(zed.bonus, 1.5f);
    EXPECT_EQ(zed.categories, (std::vector<std::string>{"tech", "toys"}));
    EXPECT_EQ(zed.name, "Zed");
    EXPECT_EQ(zed.asset, "zed");

    const ItemConfig& radio = config.items.at("radio");
    EXPECT_EQ(radio.id, "radio");
    EXPECT_FLOAT_EQ(radio.value, 12.5f);
    EXPECT_EQ(radio.category, "tech");
    EXPECT_EQ(radio.name, "Radio");
    EXPECT_EQ(radio.archive, "radio");
    // The price lives under "price"; a "value" member is not read.
    EXPECT_EQ(config.items.at("bear").value, 0.0f);
    EXPECT_EQ(config.categories.at("tech").id, "tech");
}

// An empty record still makes an entry: "x" can be found, but its id stays empty and is not filled
// in from the key. An empty object is a valid message with all its parts at their defaults, unlike
// an empty text, which is refused.
TEST(ServerGameConfig, AbsentMembersReadAsDefaults) {
    ServerGameConfig config(R"({"configs": {"MAX_PLAYERS": 3}, "items": {"x": {}}})");
    EXPECT_EQ(config.gameParameters.itemLimit, 0);
    EXPECT_TRUE(config.gameParameters.auctionTurns.empty());
    EXPECT_TRUE(config.buyers.empty());
    EXPECT_TRUE(config.categories.empty());
    const ItemConfig& x = config.items.at("x");
    EXPECT_EQ(x.id, "");
    EXPECT_EQ(x.value, 0.0f);
    EXPECT_EQ(x.archive, "");

    ServerGameConfig empty("{}");
    EXPECT_EQ(empty.gameParameters.maxPlayers, 0);
    EXPECT_TRUE(empty.items.empty());
}

// The three lookups treat an unknown id differently: Find returns null, Contains returns false,
// and at throws std::out_of_range with the id in quotes in its text.
TEST(ServerGameConfig, MissingIdLookupEndsWithAnErrorNamingIt) {
    ServerGameConfig config(FullMessage);
    EXPECT_EQ(config.items.Find("nope"), nullptr);
    EXPECT_FALSE(config.buyers.Contains("b3"));
    try {
        (void)config.buyers.at("b3");
        // Without this line the test would pass silently if the lookup returned instead of
        // throwing.
        FAIL() << "expected an error";
    } catch (const std::out_of_range& e) {
        EXPECT_NE(std::string(e.what()).find("\"b3\""), std::string::npos);
    }
}

TEST(JsonReader, IntegerReadingRules) {
    struct Case {
        const char* json;
        std::int32_t expected;
    };
    // The escaped quotes make a case a JSON string rather than a number. Such text must be a
    // decimal number as a whole, apart from surrounding blanks: " 7.8 " is read as 7.8 and cut to
    // 7, while "12abc" gives 0, not 12. Hex and "nan" count as other text, though common C parsers
    // accept them. The last number is the largest unsigned 64-bit value, which must clamp to the
    // maximum and not wrap to -1.
    const Case cases[] = {
        {"15", 15},
        {"15.9", 15}, // truncated toward zero
        {"-15.9", -15},
        {"\"42\"", 42}, // numeric text
        {"\" 7.8 \"", 7},
        {"\"-3e2\"", -300},
        {"\"+5\"", 5},
        {"\"abc\"", 0}, // any other text
        {"\"12abc\"", 0},
        {"\"0x10\"", 0},
        {"\"nan\"", 0},
        {"\"\"", 0},
        {"true", 0},
        {"null", 0},
        {"[1]", 0},
        {"{}", 0},
        {"1e12", std::numeric_limits<std::int32_t>::max()}, // saturated, not undefined
        {"-1e12", std::numeric_limits<std::int32_t>::min()},
        {"18446744073709551615", std::numeric_limits<std::int32_t>::max()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JsonReader::AsInt(Json::parse(c.json)), c.expected) << c.json;
    }
}

// A number too large for a float, such as 1e300, becomes the largest finite float and not
// infinity. Numbers and booleans are written out when text is wanted, but an object gives an empty
// text.
TEST(JsonReader, FloatTextAndListRules) {
    EXPECT_FLOAT_EQ(JsonReader::AsFloat(Json::parse("12.5")), 12.5f);
    EXPECT_FLOAT_EQ(JsonReader::AsFloat(Json::parse("\"0.25\"")), 0.25f);
    EXPECT_EQ(JsonReader::AsFloat(Json::parse("1e300")), std::numeric_limits<float>::max());
    EXPECT_EQ(JsonReader::AsText(Json::parse("\"a\"")), "a");
    EXPECT_EQ(JsonReader::AsText(Json::parse("5")), "5");
    EXPECT_EQ(JsonReader::AsText(Json::parse("true")), "true");
    EXPECT_EQ(JsonReader::AsText(Json::parse("{}")), "");
    // Each element follows the single-integer rules, so 2.7 becomes 2 and "x" becomes 0. An
    // unreadable element keeps its place, which leaves the later positions unshifted.
    EXPECT_EQ(JsonReader::AsIntList(Json::parse("[1, 2.7, \"3\", \"x\"]")),
              (std::vector<std::int32_t>{1, 2, 3, 0}));
    // A lone number is not promoted to a list of one.
    EXPECT_TRUE(JsonReader::AsIntList(Json::parse("7")).empty());
    EXPECT_EQ(JsonReader::AsTextList(Json::parse("[\"a\", 1]")), (std::vector<std::string>{"a", "1"}));
}

// The last two texts are valid JSON but not objects, and they are refused like broken syntax. Both
// entry points must agree on every text: TryParse returns nothing and fills the error, while the
// constructor throws ConfigParseError.
TEST(ServerGameConfig, UnreadableMessageIsAClearError) {
    for (const char* text : {"", "not json", "{\"configs\": ", "[1, 2]", "\"text\""}) {
        std::string error;
        EXPECT_FALSE(ServerGameConfig::TryParse(text, error).has_value()) << text;
        EXPECT_NE(error.find("configuration message"), std::string::npos) << error;
        EXPECT_THROW(ServerGameConfig{std::string_view(text)}, ConfigParseError);
    }
}
