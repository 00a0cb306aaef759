// The phase timer and the turn number against a scripted room: whole seconds of the configured
// timeouts, a fill that restarts with every phase and stays full once the time is up, and neither
// component listening when no room was joined as it started.
#include "game/match/TurnDecisionTimer.h"
#include "game/match/TurnIndicator.h"

#include "game/auction/CountdownTimer.h"
#include "game/match/PhaseClock.h"

#include "GameTestEngine.h"
#include "ScriptedRoom.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "game/protocol/RoomReference.h"

using namespace Korvadel;

namespace {

class TurnDisplayTest : public Testing::GameTestEngine {
protected:
    TurnDisplayTest() {
        roomReference.room = &room;
        auto& parameters = roomReference.ServerGameConfig.gameParameters;
        parameters.decisionTimeout = 15500;
        parameters.actionTimeout = 20999;
        room.AddPlayer({.id = "p1", .clientId = room.ClientId()});
        room.Patch([&] {
            room.Set("matchState.turnNumber", 1);
            room.Set("matchState.turnState", "DECISION");
        });
    }

    TurnDecisionTimer* MakeTimer() {
        // Built inactive, as a scene builds it: the references are set before it wakes up.
        engine::GameObject* object = engine::GameObject::Create("DecisionTimer");
        object->SetActive(false);
        auto* timer = object->AddComponent<TurnDecisionTimer>();
        timer->roomRef = &roomReference;
        timer->timerImage = object->AddChild("Fill")->AddComponent<engine::Image>();
        timer->timerImage->fillAmount = 0.0f;
        object->SetActive(true);
        return timer;
    }

    TurnIndicator* MakeIndicator() {
        engine::GameObject* object = engine::GameObject::Create("TurnNumber");
        object->SetActive(false);
        label = object->AddComponent<engine::Label>("");
        auto* indicator = object->AddComponent<TurnIndicator>();
        indicator->roomReference = &roomReference;
        object->SetActive(true);
        return indicator;
    }

    Testing::ScriptedRoom room;
    Scripts::Networking::RoomReference roomReference;
    engine::Label* label = nullptr;
};

} // namespace

TEST_F(TurnDisplayTest, TheDecisionFillTakesWholeSecondsAndStaysFull) {
    TurnDecisionTimer* timer = MakeTimer();
    EXPECT_FLOAT_EQ(timer->currentTarget, 15.0f); // 15500 ms: 15 s
    RunSeconds(7.5);
    EXPECT_NEAR(timer->timerImage->fillAmount, 0.5f, 0.01f);
    RunSeconds(7.5);
    EXPECT_NEAR(timer->timerImage->fillAmount, 1.0f, 0.01f);
    RunSeconds(5.0);
    EXPECT_FLOAT_EQ(timer->timerImage->fillAmount, 1.0f);
}

TEST_F(TurnDisplayTest, EveryPhaseRestartsTheFillWithItsTarget) {
    struct Case {
        const char* turnState;
        float target;
    };
    // LOCK and any other phase keep the target they find; ACTION has its own.
    const Case cases[] = {
        {"LOCK", 15.0f}, {"ACTION", 20.0f}, {"DECISION", 15.0f}, {"ACTION", 20.0f}, {"ENDED_SOMEHOW", 20.0f}};
    TurnDecisionTimer* timer = MakeTimer();
    engine->RunFrames(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.turnState);
        RunSeconds(3.0);
        EXPECT_GT(timer->currentTime, 2.9f);
        room.Set("matchState.turnState", c.turnState);
        EXPECT_FLOAT_EQ(timer->currentTime, 0.0f);
        EXPECT_FLOAT_EQ(timer->currentTarget, c.target);
        engine->RunFrames(1);
        EXPECT_NEAR(timer->timerImage->fillAmount, 0.1f / c.target, 1e-4f);
    }
    room.Set("matchState.turnNumber", 2); // not a phase: the fill goes on
    EXPECT_GT(timer->currentTime, 0.0f);
}

// A seat taken back builds the game scene again while the old one still stands: the new ring may first
// find the old scene's clock. Once that clock goes with its scene, the digits follow the clock left
// (they read a freed clock before).
TEST_F(TurnDisplayTest, TheDigitsFollowTheClockLeftWhenTheOneFoundFirstGoes) {
    const auto makeClock = [&](const char* name) {
        auto* clock = engine::GameObject::Create(name)->AddComponent<PhaseClock>();
        clock->roomReference = &roomReference;
        return clock;
    };
    PhaseClock* old = makeClock("OldSceneClock");
    RunSeconds(4.0);
    makeClock("NewSceneClock");
    TurnDecisionTimer* timer = MakeTimer();
    timer->countdown = timer->gameObject()->AddChild("Digits")->AddComponent<CountdownTimer>();
    RunSeconds(0.5);
    ASSERT_EQ(PhaseClock::Find(), old);
    const float followingOld = timer->countdown->RemainingTime();
    engine::Destroy(old->gameObject());
    RunSeconds(0.5);
    PhaseClock* left = PhaseClock::Find();
    ASSERT_NE(left, nullptr);
    EXPECT_NEAR(timer->countdown->RemainingTime(), left->Phase().secondsLeft, 0.05f);
    EXPECT_GT(timer->countdown->RemainingTime(), followingOld) << "the new scene's clock saw the phase later";
}

TEST_F(TurnDisplayTest, WithoutConfigurationTheRingStaysEmpty) {
    roomReference.ServerGameConfig.gameParameters.decisionTimeout = 0;
    TurnDecisionTimer* timer = MakeTimer();
    RunSeconds(1.0);
    EXPECT_FLOAT_EQ(timer->timerImage->fillAmount, 0.0f);
}

TEST_F(TurnDisplayTest, TheIndicatorWritesTheTurnOnEveryMatchStateChange) {
    MakeIndicator();
    engine->RunFrames(1);
    EXPECT_EQ(label->text, "1");
    room.Set("matchState.turnNumber", 12);
    EXPECT_EQ(label->text, "12");
    label->text = "scribbled";
    room.Set("matchState.specialist", "toys"); // any field refreshes it
    EXPECT_EQ(label->text, "12");
    label->gameObject()->SetActive(false);
    room.Set("matchState.turnNumber", 13);
    label->gameObject()->SetActive(true); // becoming active refreshes it too
    EXPECT_EQ(label->text, "13");
}

TEST_F(TurnDisplayTest, WithNoRoomJoinedNeitherListens) {
    roomReference.room = nullptr;
    TurnDecisionTimer* timer = MakeTimer();
    MakeIndicator();
    engine->RunFrames(1);
    roomReference.room = &room;
    room.Set("matchState.turnState", "ACTION");
    room.Set("matchState.turnNumber", 4);
    EXPECT_FLOAT_EQ(timer->currentTarget, 0.0f);
    EXPECT_EQ(label->text, "");
    EXPECT_TRUE(log.Errors().empty());
}
