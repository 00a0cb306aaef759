// Event channels: raise order, listeners leaving or joining during a raise, double registration, and
// listener components following their object's activation.
#include "game/protocol/GameEvent.h"
#include "game/protocol/GameEventListener.h"
#include "game/protocol/NetworkEvent.h"
#include "game/protocol/NetworkEventListener.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

using namespace Korvadel::Scripts::NotificationSystem;

namespace {

class EventChannelTest : public ::testing::Test {
protected:
    // A listener object named `name` that records its name when the channel is raised.
    GameEventListener* Listen(const std::string& name) {
        auto* listener = engine::GameObject::Create(name)->AddComponent<GameEventListener>(&channel);
        listener->Response.AddListener([this, name] { calls.push_back(name); });
        return listener;
    }

    // The channel outlives the engine, as the game's assets do: the listeners' last OnDisable reaches it.
    GameEvent channel{"test"};
    std::vector<std::string> calls;
    engine::Engine engine;
};

} // namespace

TEST_F(EventChannelTest, RaisesTheLastRegisteredFirst) {
    Listen("A");
    Listen("B");
    Listen("C");
    channel.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"C", "B", "A"}));
}

TEST_F(EventChannelTest, ListenersLeavingDuringARaiseSkipNobody) {
    GameEventListener* a = Listen("A");
    GameEventListener* b = Listen("B");
    Listen("C");
    // B leaves by deactivating its own object, and also takes A off: neither is called after leaving,
    // and C, already called, is not called again.
    b->Response.AddListener([&] {
        b->gameObject()->SetActive(false);
        a->gameObject()->SetActive(false);
    });
    channel.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"C", "B"}));
    EXPECT_EQ(channel.ListenerCount(), 1u);
    calls.clear();
    channel.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"C"}));
}

TEST_F(EventChannelTest, ListenersJoiningDuringARaiseWaitForTheNext) {
    GameEventListener* a = Listen("A");
    GameEventListener* late = nullptr;
    a->Response.AddListener([&] {
        if (late == nullptr) {
            late = Listen("Late");
        }
    });
    channel.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"A"}));
    calls.clear();
    channel.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"Late", "A"}));
}

TEST_F(EventChannelTest, DoubleRegistrationIsCalledTwiceAndLeavesOnceAtATime) {
    GameEventListener* a = Listen("A");
    channel.RegisterListener(a);
    channel.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"A", "A"}));
    channel.UnregisterListener(a);
    EXPECT_EQ(channel.ListenerCount(), 1u);
    calls.clear();
    channel.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"A"}));
}

TEST_F(EventChannelTest, ListenerIsOnTheChannelExactlyWhileActive) {
    GameEventListener* a = Listen("A");
    EXPECT_EQ(channel.ListenerCount(), 1u);
    a->gameObject()->SetActive(false);
    EXPECT_EQ(channel.ListenerCount(), 0u);
    a->gameObject()->SetActive(true);
    EXPECT_EQ(channel.ListenerCount(), 1u);
    engine::Destroy(a->gameObject());
    engine.RunFrame();
    EXPECT_EQ(channel.ListenerCount(), 0u);
    channel.Raise(); // nobody left: nothing happens
    EXPECT_TRUE(calls.empty());

    // Without a channel, activation does nothing.
    auto* loose = engine::GameObject::Create("Loose")->AddComponent<GameEventListener>();
    loose->gameObject()->SetActive(false);
    loose->gameObject()->SetActive(true);
    EXPECT_EQ(channel.ListenerCount(), 0u);
}

TEST_F(EventChannelTest, ThrowingResponseDoesNotStopTheRaise) {
    Listen("A");
    GameEventListener* b = Listen("B");
    b->Response.AddListener([] { throw std::runtime_error("boom"); });
    channel.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"B", "A"}));
}

TEST(NetworkEventChannel, PassesSenderAndArgumentsUnchangedInRaiseOrder) {
    NetworkEvent channel("onRoomError");
    std::vector<std::string> calls;
    engine::Engine engine;
    int senderTag = 7;
    for (const char* name : {"first", "second"}) {
        auto* listener = engine::GameObject::Create(name)->AddComponent<NetworkEventListener>(channel);
        listener->Response.AddListener([&, name](const NetworkSender& sender, const NetworkArgs& args) {
            ASSERT_EQ(std::any_cast<int*>(sender), &senderTag);
            calls.push_back(std::string(name) + ":" + std::any_cast<std::string>(args));
        });
    }
    channel.Raise(&senderTag, std::string("seat refused"));
    EXPECT_EQ(calls, (std::vector<std::string>{"second:seat refused", "first:seat refused"}));
}
