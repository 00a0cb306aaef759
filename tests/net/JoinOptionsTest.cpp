// Join options in the room URL and endpoints: what the server will read back.
#include "net/JoinOptions.h"
#include "net/Endpoint.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks both ends of the join URL text: the query that ToQuery() builds from options, and the
// host, port and path prefix that Endpoint::Parse() takes from an address. Text is expected as a
// quoted JSON string, then percent-encoded, so the text "123" and the number 123 stay different on
// the server.
TEST(JoinOptions, QuotesTextSoTheServerReadsItBackUnchanged) {
    const struct {
        // Rows spell out std::string and std::int64_t, so the variant holds exactly the
        // alternative under test.
        net::JoinOptions::Scalar value;
        const char* query;
    } cases[] = {
        {std::string("123"), "v=%22123%22"},
        {std::string("true"), "v=%22true%22"},
        {std::string("a&b=c"), "v=%22a%26b%3Dc%22"},
        {std::string("Zoë x+y"), "v=%22Zo%C3%AB%20x%2By%22"},
        {std::string("say \"hi\"\\"), "v=%22say%20%5C%22hi%5C%22%5C%5C%22"},
        {std::string("tab\t"), "v=%22tab%5Cu0009%22"},
        {std::int64_t{-3}, "v=-3"},
        {true, "v=true"},
        {0.5, "v=0.5"},
        {std::nan(""), "v=null"},
    };
    for (const auto& c : cases) {
        net::JoinOptions options;
        // visit() hands Set() the held type itself, so each row takes the path for its own kind of
        // value.
        std::visit([&options](const auto& v) { options.Set("v", v); }, c.value);
        EXPECT_EQ(options.ToQuery(), c.query);
    }
}

TEST(JoinOptions, KeepsFirstSetOrderAndReplacesValues) {
    net::JoinOptions options;
    // The second "name" replaces the value but keeps the first position, ahead of "avatar".
    options.Set("name", "Ana").Set("avatar", 3).Set("name", std::string("Bea"));
    EXPECT_EQ(options.ToQuery(), "name=%22Bea%22&avatar=3");
    ASSERT_NE(options.Find("avatar"), nullptr);
    EXPECT_EQ(std::get<std::int64_t>(*options.Find("avatar")), 3);
    EXPECT_TRUE(std::holds_alternative<std::string>(*options.Find("name"))) << "a text literal stays text";
}

TEST(Endpoint, ParsesServerAddresses) {
    const struct {
        const char* text;
        const char* host;
        const char* port;
        // A trailing slash is dropped: "/" gives "" and "/a/b/" gives "/a/b".
        const char* path;
    } good[] = {
        {"ws://localhost:2567", "localhost", "2567", ""},
        {"ws://10.0.0.2", "10.0.0.2", "80", ""},
        {"ws://[::1]:9000/", "::1", "9000", ""},
        {"ws://game.example:1/a/b/", "game.example", "1", "/a/b"},
    };
    for (const auto& c : good) {
        std::string error;
        auto endpoint = net::Endpoint::Parse(c.text, error);
        ASSERT_TRUE(endpoint) << c.text << ": " << error;
        EXPECT_EQ(endpoint->host, c.host);
        EXPECT_EQ(endpoint->port, c.port);
        EXPECT_EQ(endpoint->pathPrefix, c.path);
    }
    // Ports 0 and 65536 sit just outside the valid range 1 to 65535.
    const char* bad[] = {"wss://host:1",  "http://host",       "ws://",           "ws://:80",
                         "ws://host:",    "ws://host:0",       "ws://host:65536", "ws://host:12a",
                         "ws://u@host:1", "ws://host:1/p?q=1", "ws://[::1"};
    for (const char* text : bad) {
        std::string error;
        EXPECT_FALSE(net::Endpoint::Parse(text, error)) << text;
        // The error has to quote the rejected address.
        EXPECT_NE(error.find(text), std::string::npos) << error;
    }
}

} // namespace
