// The end-of-match popup's touch waits: a touch counts only once the wait has begun, a finger held from
// before passes every wait as soon as it is reached, and every player, winner or not, is shown the
// result screen after the first touch; how a player placed, ties included.
#include "game/players/EndGamePopup.h"

#include "GameTestEngine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"

#include <vector>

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

TEST_F(EndGamePopupTest, EveryPlayerGetsTheResultScreenAfterTheFirstTouchThatCounts) {
    RunSeconds(0.2);
    engine::Input::InjectClick({270, 480}); // before the wait began: lost
    RunSeconds(0.8);
    EXPECT_TRUE(sequence.IsRunning());
    engine::Input::InjectClick({270, 480}); // t = 1.0 s
    RunSeconds(0.7);
    // Nobody won in this room, and the result screen waits all the same (for a touch: the popup has
    // no buttons).
    EXPECT_TRUE(sequence.IsRunning());
    engine::Input::InjectClick({270, 480});
    RunSeconds(0.2);
    EXPECT_FALSE(sequence.IsRunning());
}

TEST_F(EndGamePopupTest, ThePlaceCountsOnlyRicherPlayersAndATieSaysSo) {
    struct Row {
        std::vector<std::int32_t> money;
        std::size_t player;
        std::int32_t place;
        bool tied;
        const char* title;
    };
    const std::vector<Row> rows = {
        {{1400, 1250, 1000}, 0, 1, false, "YOU WIN!"},
        {{1400, 1250, 1000}, 1, 2, false, "2ND PLACE"},
        {{1400, 1250, 1000}, 2, 3, false, "3RD PLACE"},
        {{1000, 1000, 1000}, 1, 1, true, "IT'S A TIE!"}, // an idle match
        {{1400, 1400, 1000}, 0, 1, true, "IT'S A TIE!"},
        {{1400, 900, 900}, 2, 2, true, "2ND PLACE, TIED"},
        {{700}, 0, 1, false, "YOU WIN!"},
    };
    for (const Row& row : rows) {
        const EndGamePopup::Outcome outcome = EndGamePopup::OutcomeOf(row.money, row.player);
        SCOPED_TRACE(row.title);
        EXPECT_EQ(outcome.place, row.place);
        EXPECT_EQ(outcome.tied, row.tied);
        EXPECT_EQ(outcome.title, row.title);
        EXPECT_EQ(outcome.players, static_cast<std::int32_t>(row.money.size()));
    }
}

TEST_F(EndGamePopupTest, FingerHeldFromBeforePassesTheWaitAtOnce) {
    Finger(platform::InputEvent::Kind::PointerDown);
    RunSeconds(0.9); // 0.5 s, the touch wait passes at once, 0.5 s, the result's wait at once, one frame
    EXPECT_TRUE(sequence.IsRunning());
    RunSeconds(0.3);
    EXPECT_FALSE(sequence.IsRunning());
    Finger(platform::InputEvent::Kind::PointerUp);
}
