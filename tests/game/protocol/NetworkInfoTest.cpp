// NetworkInfo: the endpoint text and the server flag.
#include "game/protocol/NetworkInfo.h"

#include <gtest/gtest.h>

using Korvadel::Scripts::Networking::NetworkInfo;

// Localhost is used only when both the localHostOnEditor flag and the argument are true; either
// one being false gives the server address.
TEST(NetworkInfo, EndPointUsesTheServerAddressOutsideTheEditor) {
    NetworkInfo info;
    info.serverAddress = "game.example.org";
    info.localHostOnEditor = true;
    EXPECT_EQ(info.EndPoint(), "ws://game.example.org:2567");
    EXPECT_EQ(info.EndPoint(true), "ws://localhost:2567");
    info.localHostOnEditor = false;
    EXPECT_EQ(info.EndPoint(true), "ws://game.example.org:2567");
    EXPECT_EQ(NetworkInfo{}.RoomName, "bidpvp");
}

// SetServer returns nothing on success and an error text on refusal. An accepted value replaces
// host and port together, and an IPv6 host keeps its brackets.
TEST(NetworkInfo, ServerFlagIsCheckedBeforeItReachesTheUrl) {
    NetworkInfo info;
    EXPECT_EQ(info.SetServer("10.0.0.5:3000"), std::nullopt);
    EXPECT_EQ(info.EndPoint(true), "ws://10.0.0.5:3000"); // an explicit server wins over localhost
    EXPECT_EQ(info.SetServer("[::1]:2567"), std::nullopt);
    EXPECT_EQ(info.EndPoint(), "ws://[::1]:2567");

    // Covers a missing host or port, ports outside 1 to 65535, non-digits, and characters that
    // would change the URL's meaning.
    for (const char* bad : {"nohost", ":2567", "host:", "host:0", "host:65536", "host:25a7",
                            "evil.com/x?y=:2567", "a b:1", "host:123456"}) {
        NetworkInfo other;
        auto error = other.SetServer(bad);
        EXPECT_TRUE(error.has_value()) << bad;
        EXPECT_EQ(other.EndPoint(), "ws://127.0.0.1:2567") << bad; // unchanged
    }
}
