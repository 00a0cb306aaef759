// The end-of-match popup's touch waits: a touch counts only once the wait has begun, a finger held from
// before passes every wait as soon as it is reached, and a player who did not win leaves about half a
// second after the first touch.
#include "game/players/EndGamePopup.h"

#include "GameTestEngine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"

using namespace Korvadel;

namespace {

class EndGamePopupTest : public Testing::GameTestEngine {
protected:
    EndGamePopupTest() {
        popup = engine::GameObject::Create("EndGamePopup")->AddComponent<EndGamePopup>();
        sequence = popup->StartCoroutine(popup->SetupWinner());
    }

    static void Finger(platform::InputEvent::Kind kind) {
        platform::InputEvent event;
        event.kind = kind;
        event.position = {270, 480};
        event.pointer = 1;
        event.touch = true;
        engine::Input::Inject(event);
    }

    EndGamePopup* popup = nullptr; // no room: nobody is the winner
    engine::CoroutineHandle sequence;
};

} // namespace

TEST_F(EndGamePopupTest, LoserLeavesHalfASecondAfterTheFirstTouchThatCounts) {
    RunSeconds(0.2);
    engine::Input::InjectClick({270, 480}); // before the wait began: lost
    RunSeconds(0.8);
    EXPECT_TRUE(sequence.IsRunning());
    engine::Input::InjectClick({270, 480}); // t = 1.0 s
    RunSeconds(0.4);
    EXPECT_TRUE(sequence.IsRunning());
    RunSeconds(0.3);
    EXPECT_FALSE(sequence.IsRunning());
}

TEST_F(EndGamePopupTest, FingerHeldFromBeforePassesTheWaitAtOnce) {
    Finger(platform::InputEvent::Kind::PointerDown);
    RunSeconds(0.9); // 0.5 s, the touch wait passes at once, 0.5 s, one frame
    EXPECT_TRUE(sequence.IsRunning());
    RunSeconds(0.3);
    EXPECT_FALSE(sequence.IsRunning());
    Finger(platform::InputEvent::Kind::PointerUp);
}
