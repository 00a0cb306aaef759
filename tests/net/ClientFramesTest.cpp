// What the client writes on the matchmaking socket, byte for byte against the captured frames.
#include "net/Client.h"

#include "TestState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Hex(std::span<const std::uint8_t> bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 0x0f];
    }
    return out;
}

TEST(ClientFrames, JoinRequestsMatchTheReferenceClientsBytes) {
    // Never connected: the requests are only queued, and the observer sees them as they are.
    net::Client client("ws://127.0.0.1:9");
    std::vector<std::string> sent;
    client.SetTrafficObserver([&](const net::TrafficEvent& event) {
        if (event.outgoing) {
            sent.push_back(Hex(event.bytes));
        }
    });
    net::JoinOptions options;
    options.Set("name", "Zoë €🚀").Set("avatar", 3);
    client.Join<nettest::TestState>("bidpvp", options);
    // The second join waits until the first is answered: one request in flight at a time.
    client.Join<nettest::TestState>("bidpvp");
    ASSERT_EQ(sent.size(), 1u);
    // captures/002-c2s-mm-join-request.hex
    EXPECT_EQ(sent[0], "9309a6626964707670"
                       "83a46e616d65ac5a6fc3ab20e282acf09f9a80a6617661746172"
                       "03a9726571756573744964"
                       "01");

    // A caller's own "requestId" is replaced by the client's counter; types keep their MessagePack form.
    net::Client other("ws://127.0.0.1:9");
    sent.clear();
    other.SetTrafficObserver([&](const net::TrafficEvent& event) { sent.push_back(Hex(event.bytes)); });
    net::JoinOptions typed;
    typed.Set("requestId", 77).Set("flag", true).Set("half", 0.5).Set("big", std::int64_t{1} << 40);
    other.Join<nettest::TestState>("r", typed);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], "9309a172"
                       "84a4666c6167c3a468616c66cb3fe0000000000000a3626967cf0000010000000000"
                       "a9726571756573744964"
                       "01");
}

} // namespace
