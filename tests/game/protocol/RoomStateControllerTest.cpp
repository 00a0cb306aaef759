// The room connection state machine: re-entry suppression, the configuration path into Loading, unknown
// statuses and unreadable configuration messages, and the private match's code message.
#include "game/protocol/RoomStateController.h"

#include "GameTestEngine.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "game/protocol/GameEventListener.h"
#include "game/protocol/RoomReference.h"
#include "net/Value.h"

#include <optional>
#include <string>
#include <vector>

using namespace Korvadel::Scripts::Networking;
using namespace Korvadel::Scripts::NotificationSystem;

namespace {

// Feeds status changes, messages and leave calls straight into one RoomStateController, with no
// room behind it, and checks the state it ends in, the channels it raises and what it logs. The
// constructor connects the controller to six named channels and puts a listener for each on the
// same object. Each listener appends its channel's name to `raised`, so that vector holds the
// transitions in order. Tests compare it with `connectionState` and with the captured log, where
// an exact list also proves that nothing extra happened.
class RoomStateControllerTest : public Korvadel::Testing::GameTestEngine {
protected:
    RoomStateControllerTest() {
        auto* object = engine::GameObject::Create("RoomStateController");
        controller = object->AddComponent<RoomStateController>();
        controller->RoomReference = &roomReference;
        controller->enterOutState = &outEvent;
        controller->enterLoadingState = &loadingEvent;
        controller->enterWaitingState = &waitingEvent;
        controller->enterEndedState = &endedEvent;
        controller->enterDisconnected = &disconnectedEvent;
        controller->enterPlayingState = &playingEvent;
        for (GameEvent* channel :
             {&outEvent, &loadingEvent, &waitingEvent, &endedEvent, &disconnectedEvent, &playingEvent}) {
            auto* listener = object->AddComponent<GameEventListener>(channel);
            // `channel` is captured by value because the loop variable changes with each pass and
            // is gone once the loop ends, while the response runs much later.
            listener->Response.AddListener([this, channel] { raised.push_back(channel->name()); });
        }
    }

    // A change list of the `game` record with one gameStatus change.
    void Status(const char* status) {
        net::schema::Change change;
        change.field = "gameStatus";
        change.value.kind = net::schema::FieldValue::Kind::Text;
        change.value.text = status;
        // The span views the single local `change`, so it is valid only for the duration of this
        // call.
        controller->OnGameChanged(std::span<const net::schema::Change>(&change, 1));
    }
    // The text is wrapped as a string value, so a configuration reaches the controller as JSON
    // still to be parsed, unlike the map used for a private match's code.
    void Message(const std::string& text) { controller->OnRoomMessage({}, net::Value::String(text)); }

    std::vector<std::string> StateLogs() const {
        std::vector<std::string> lines;
        for (const std::string& line : log.Infos()) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test: "SetState Out" is kept, a line with those words further in is not.
            if (line.rfind("SetState ", 0) == 0) {
                lines.push_back(line);
            }
        }
        return lines;
    }

    RoomReference roomReference;
    GameEvent outEvent{"Out"}, loadingEvent{"Loading"}, waitingEvent{"Waiting"}, endedEvent{"Ended"},
        disconnectedEvent{"Disconnected"}, playingEvent{"Playing"};
    // Owned by its GameObject, not by the fixture. Once a newer controller has taken over and a
    // frame has run, this pointer must not be used.
    RoomStateController* controller = nullptr;
    std::vector<std::string> raised;
};

} // namespace

// Eight calls give six transitions: the second WAITING and the second leave repeat the current
// state. The later WAITING counts again because Disconnected came between, so only the current
// state suppresses a re-entry, not one visited earlier.
TEST_F(RoomStateControllerTest, EachStateIsEnteredOnceWithOneLogAndOneRaise) {
    EXPECT_EQ(controller->connectionState, RoomConnectionState::Out);
    Status("WAITING");
    Status("WAITING");
    Status("PLAYING");
    Status("ENDED");
    Status("DISCONNECTED");
    Status("WAITING");
    controller->OnRoomLeave({}, {});
    controller->OnRoomLeave({}, {});
    EXPECT_EQ(raised,
              (std::vector<std::string>{"Waiting", "Playing", "Ended", "Disconnected", "Waiting", "Out"}));
    EXPECT_EQ(StateLogs(),
              (std::vector<std::string>{"SetState Waiting", "SetState Playing", "SetState Ended",
                                        "SetState Disconnected", "SetState Waiting", "SetState Out"}));
}

TEST_F(RoomStateControllerTest, LoadingWaitsForTheConfigurationMessage) {
    Status("WAITING");
    Status("LOADING"); // no configuration yet: nothing
    EXPECT_EQ(controller->connectionState, RoomConnectionState::Waiting);

    Message(R"({"configs": {"ITEM_LIMIT": 6, "FINAL_TURN": 4}, "auctionTurns": [2]})");
    EXPECT_TRUE(controller->receivedGameConfigurationMessage);
    EXPECT_TRUE(log.Contains("RECEIVED CONFIG MESSAGE"));
    // The configuration is stored in two places, the shared reference and the controller itself;
    // one field is checked in each.
    EXPECT_EQ(roomReference.ServerGameConfig.gameParameters.itemLimit, 6);
    EXPECT_EQ(controller->serverGameConfig.gameParameters.finalTurn, 4);
    // Without a room there is no turnState to read: the message alone does not enter Loading.
    EXPECT_EQ(controller->connectionState, RoomConnectionState::Waiting);
    // The spelling has to match the logged text exactly, or this negative check would pass
    // whatever was logged.
    EXPECT_FALSE(log.Contains("LOAIDING PELO RECEIVED MESSAGE"));

    // The earlier LOADING was dropped, not remembered, so the status has to arrive again now that
    // the configuration is there.
    Status("LOADING");
    EXPECT_EQ(controller->connectionState, RoomConnectionState::Loading);
    EXPECT_EQ(raised, (std::vector<std::string>{"Waiting", "Loading"}));
}

TEST_F(RoomStateControllerTest, UnknownStatusIsLoggedInQuotesAndChangesNothing) {
    Status("WAITING");
    Status("PAUSED");
    EXPECT_EQ(controller->connectionState, RoomConnectionState::Waiting);
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"State Not Registered: \"PAUSED\""}));
    EXPECT_EQ(raised, (std::vector<std::string>{"Waiting"}));
}

TEST_F(RoomStateControllerTest, UnreadableConfigurationKeepsThePreviousOneAndTheState) {
    Status("WAITING");
    Message(R"({"configs": {"ITEM_LIMIT": 6}})");
    Message("{not json");
    // Stops the test here if the list is empty, since the next line indexes it. A count of one
    // also shows that the first message, with a single setting, was accepted without an error.
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("not valid JSON"), std::string::npos) << log.Errors()[0];
    EXPECT_EQ(roomReference.ServerGameConfig.gameParameters.itemLimit, 6);
    EXPECT_EQ(controller->connectionState, RoomConnectionState::Waiting);
}

TEST_F(RoomStateControllerTest, NewestControllerReplacesTheOlderOneAndPersists) {
    auto* newer = engine::GameObject::Create("RoomStateController")->AddComponent<RoomStateController>();
    // The older controller is counted out only after a frame has run, as destroying an object
    // takes effect there.
    engine->RunFrame();
    const std::vector<RoomStateController*> alive = engine::FindObjectsOfType<RoomStateController>();
    ASSERT_EQ(alive.size(), 1u);
    EXPECT_EQ(alive[0], newer);
    EXPECT_EQ(newer->connectionState, RoomConnectionState::Out);
    EXPECT_FALSE(newer->receivedGameConfigurationMessage);
    EXPECT_EQ(newer->gameObject()->scene(), engine::SceneManager::KeptScene());
}

// A private match's {friends: {code, creator}}: kept for the matchmaking popup, never read as a
// configuration (which would log an error and could not move the state); one without a code is refused.
TEST_F(RoomStateControllerTest, APrivateMatchsCodeIsKeptAndNotTakenForAConfiguration) {
    // An empty `creator` leaves the key out altogether, which is a different message from one
    // carrying false.
    const auto friendsMessage = [](const net::Value& code, std::optional<bool> creator) {
        net::Value inner = net::Value::Map();
        inner.Insert(net::Value::String("code"), code);
        if (creator) {
            inner.Insert(net::Value::String("creator"), net::Value::Bool(*creator));
        }
        net::Value outer = net::Value::Map();
        outer.Insert(net::Value::String("friends"), std::move(inner));
        return outer;
    };
    Status("WAITING");
    controller->OnRoomMessage({}, friendsMessage(net::Value::String("K7MX4P"), true));
    EXPECT_EQ(roomReference.friendsCode, "K7MX4P");
    EXPECT_TRUE(roomReference.friendsCreator);
    // Checked before the refused message below, so the single error counted later can come only
    // from that one.
    EXPECT_EQ(log.Errors(), std::vector<std::string>{});
    // The start handed on to this player later, or told to a friend: the last message holds.
    controller->OnRoomMessage({}, friendsMessage(net::Value::String("K7MX4P"), std::nullopt));
    // A missing `creator` reads as false and overwrites the earlier true; it does not leave the
    // old value standing.
    EXPECT_FALSE(roomReference.friendsCreator);
    controller->OnRoomMessage({}, friendsMessage(net::Value::String(""), true));
    // The empty code is rejected without erasing the good one already held.
    EXPECT_EQ(roomReference.friendsCode, "K7MX4P");
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("without a code"), std::string::npos) << log.Errors()[0];
    EXPECT_FALSE(controller->receivedGameConfigurationMessage);
    EXPECT_EQ(controller->connectionState, RoomConnectionState::Waiting);
}
