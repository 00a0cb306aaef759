// The --server value: what is accepted as HOST:PORT and what is refused.
#include "app/ServerAddress.h"

#include <gtest/gtest.h>

namespace {

// Feeds strings to the address parser and checks all it hands back: the result, host and port on
// success, and on refusal an error text with the address untouched. The two tables meet at the
// port limits: 1 and 65535 pass, 0 and 65536 do not.
TEST(ServerAddress, AcceptsPlainHostsAndPorts) {
    struct Case {
        const char* text;
        const char* host;
        int port;
    };
    for (Case c :
         {Case{"127.0.0.1:2567", "127.0.0.1", 2567}, Case{"localhost:1", "localhost", 1},
          Case{"game-01.example.org:65535", "game-01.example.org", 65535}, Case{"[::1]:2567", "::1", 2567}}) {
        app::ServerAddress address;
        std::string error;
        ASSERT_TRUE(app::ServerAddress::Parse(c.text, address, error)) << c.text << ": " << error;
        EXPECT_EQ(address.host, c.host);
        EXPECT_EQ(address.port, c.port);
        // The text must survive a round trip: "[::1]:2567" is stored as host "::1" without
        // brackets, and ToString puts them back.
        EXPECT_EQ(address.ToString(), c.text);
    }
}

TEST(ServerAddress, RefusesAnythingThatCouldChangeTheAddress) {
    for (const char* text : {"",
                             ":2567",
                             "host",
                             "host:",
                             "host:0",
                             "host:65536",
                             "host:+80",
                             "host:80 ",
                             "host:8o",
                             "a b:80",
                             "user@host:80",
                             "host/path:80",
                             "host?q=1:80",
                             "host#x:80",
                             "-host:80",
                             "host..x:80",
                             "host:80:80",
                             "[::1:80",
                             "[::1]80",
                             "[not-v6]:80",
                             "ws://host:80"}) {
        // Both are made anew for each text, so the host compared below is the default and an error
        // left by an earlier text cannot satisfy the check.
        app::ServerAddress address;
        std::string error;
        EXPECT_FALSE(app::ServerAddress::Parse(text, address, error)) << '"' << text << '"';
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_EQ(address.host, "127.0.0.1") << "left unchanged on failure: " << text;
    }
}

} // namespace
