// WireFormat and HttpPoster's URL helpers: limits, order and kinds of parameters, request shape,
// and the API secret kept out of every printable URL.
#include "analytics/WireFormat.h"

#include "analytics/HttpPoster.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

namespace analytics {
namespace {

// Pins down the JSON that WireFormat produces and the URL checks of HttpPoster. Events are encoded
// one by one to JSON text, and RequestBody then joins those texts with the client id, user id and
// user properties. The tests compare exact text where order or number form matters, and parsed
// JSON where only the content does. Refused input is checked by a fragment of its error, so the
// rest of the wording may change.
TEST(WireFormat, EventKeepsParameterOrderAndKinds) {
    const std::vector<Parameter> parameters = {
        {"room_id", std::string("R1")}, {"combo_bonus_value", 2.0}, {"current_turn", std::int64_t{3}}};
    std::string json;
    std::string error;
    ASSERT_TRUE(WireFormat::EncodeEvent("turn_finished", parameters, 1234, "", json, error)) << error;
    // Comparing raw text shows that the parameters keep the caller's order and that the double
    // stays 2.0 while the integer stays 3.
    EXPECT_EQ(json,
              R"({"name":"turn_finished","params":{"room_id":"R1","combo_bonus_value":2.0,"current_turn":3},)"
              R"("timestamp_micros":1234})");
    // The event id goes last, as one more parameter.
    ASSERT_TRUE(WireFormat::EncodeEvent("turn_finished", parameters, 1234, "a1b2-7", json, error)) << error;
    // ordered_json keeps the order of the keys. Plain nlohmann::json would sort them and hide a
    // misplaced event_id.
    EXPECT_EQ(nlohmann::ordered_json::parse(json)["params"].dump(),
              R"({"room_id":"R1","combo_bonus_value":2.0,"current_turn":3,"event_id":"a1b2-7"})");
}

TEST(WireFormat, EventsOutsideTheLimitsAreRefusedWithAReason) {
    const std::string name41(41, 'a');
    std::vector<Parameter> many;
    many.reserve(26);
    // Fills p0 to p25, one more than the 25 parameters accepted further down.
    for (int i = 0; i < 26; ++i) {
        many.push_back({"p" + std::to_string(i), std::int64_t{i}});
    }
    struct Case {
        const char* what;
        std::string name;
        std::vector<Parameter> parameters;
        const char* reason;
        // Comes last with a default, so most cases can leave it out and are encoded without an
        // event id.
        std::string eventId = {};
    };
    // Each case breaks one rule. The event id takes up one of the 25 places: `many` without its
    // last entry has 25 parameters, which pass alone but make 26 with the id.
    const std::vector<Case> cases = {
        {"41-character name", name41, {}, "event name"},
        {"empty name", "", {}, "event name"},
        {"name with a space", "turn finished", {}, "event name"},
        {"reserved prefix", "firebase_open", {}, "event name"},
        {"26 parameters", "e", many, "26 parameters"},
        {"41-character parameter name", "e", {{name41, std::int64_t{1}}}, "parameter name"},
        {"101-character string", "e", {{"s", std::string(101, 'x')}}, "101 characters"},
        {"NaN", "e", {{"d", std::nan("")}}, "finite"},
        {"infinity", "e", {{"d", HUGE_VAL}}, "finite"},
        {"a parameter twice", "e", {{"a", std::int64_t{1}}, {"a", std::int64_t{2}}}, "twice"},
        {"text that is not UTF-8", "e", {{"s", std::string("\xff\xfe")}}, "UTF-8"},
        {"25 parameters beside an event id", "e", std::vector<Parameter>(many.begin(), many.end() - 1),
         "at most 24 are allowed beside the event id", "id-1"},
        {"the event id named by the caller",
         "e",
         {{"event_id", std::string("mine")}},
         "client's own",
         "id-1"},
    };
    for (const Case& c : cases) {
        std::string json;
        std::string error;
        EXPECT_FALSE(WireFormat::EncodeEvent(c.name, c.parameters, 0, c.eventId, json, error)) << c.what;
        // Checks the reason as well, so a case refused for some other rule does not pass
        // unnoticed.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
    // At the limits: 40-character names, 100 characters of text (counted as characters, not bytes).
    std::string json;
    std::string error;
    std::string accents;
    for (int i = 0; i < 100; ++i) {
        // One accented letter is two bytes in UTF-8, so the text ends up with 100 characters in
        // 200 bytes. A limit counted in bytes would refuse it.
        accents += "\xc3\xa9";
    }
    // Leaves 25 parameters, the most allowed without an event id.
    many.pop_back();
    EXPECT_TRUE(WireFormat::EncodeEvent(std::string(40, 'a'), many, 0, "", json, error)) << error;
    EXPECT_TRUE(WireFormat::EncodeEvent("e", std::vector<Parameter>{{std::string(40, 'p'), accents}}, 0, "",
                                        json, error))
        << error;
}

TEST(WireFormat, RequestBodyHasTheMeasurementProtocolShape) {
    const std::string properties = WireFormat::EncodeUserProperties({{"sign_up_method", "Google"}});
    const std::vector<std::string> events = {R"({"name":"a"})", R"({"name":"b"})"};
    // The client id contains a quote. Without escaping, the body would not parse or would give
    // back another id.
    const auto body =
        nlohmann::json::parse(WireFormat::RequestBody("c\"1", "uber_user_510", properties, events));
    EXPECT_EQ(body["client_id"], "c\"1");
    EXPECT_EQ(body["user_id"], "uber_user_510");
    EXPECT_EQ(body["user_properties"]["sign_up_method"]["value"], "Google");
    ASSERT_EQ(body["events"].size(), 2U);
    EXPECT_EQ(body["events"][1]["name"], "b");
    // An empty user id and empty properties must leave their keys out altogether, not send empty
    // values.
    const auto anonymous = nlohmann::json::parse(WireFormat::RequestBody("c", "", "", events));
    EXPECT_FALSE(anonymous.contains("user_id"));
    EXPECT_FALSE(anonymous.contains("user_properties"));
}

TEST(HttpPoster, RedactUrlHidesEveryApiSecret) {
    // The cases cover a secret in first, last and repeated position, and an empty value, which is
    // replaced as well. The parameter name must match whole, so x_api_secret keeps its value, and
    // a fragment after the secret survives.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"http://h/mp/collect?measurement_id=G-1&api_secret=abc",
         "http://h/mp/collect?measurement_id=G-1&api_secret=REDACTED"},
        {"http://h/mp/collect?api_secret=abc&measurement_id=G-1",
         "http://h/mp/collect?api_secret=REDACTED&measurement_id=G-1"},
        {"http://h/p?api_secret=a&api_secret=b", "http://h/p?api_secret=REDACTED&api_secret=REDACTED"},
        {"http://h/p?api_secret=", "http://h/p?api_secret=REDACTED"},
        {"http://h/p?x_api_secret=keep", "http://h/p?x_api_secret=keep"},
        {"http://h/p", "http://h/p"},
        {"http://h/p?api_secret=s#frag", "http://h/p?api_secret=REDACTED#frag"},
    };
    for (const auto& [url, redacted] : cases) {
        EXPECT_EQ(HttpPoster::RedactUrl(url), redacted) << url;
    }
}

TEST(HttpPoster, OnlyHttpAddressesAreEndpoints) {
    EXPECT_TRUE(HttpPoster::IsHttpUrl("http://127.0.0.1:2567/mp/collect"));
    EXPECT_TRUE(HttpPoster::IsHttpUrl("https://example.org/mp/collect?api_secret=x"));
    for (const char* bad :
         {"", "127.0.0.1:2567", "ftp://h/x", "file:///etc/passwd", "http://", "http:///x", "http://h/a b"}) {
        EXPECT_FALSE(HttpPoster::IsHttpUrl(bad)) << bad;
    }
}

} // namespace
} // namespace analytics
