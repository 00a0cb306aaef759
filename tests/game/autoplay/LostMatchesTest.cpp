// AutoplayDriver and MatchReporter: matches that start and are lost, over and over, end the run with the
// reason instead of a join after every one.
#include "game/autoplay/AutoplayDriver.h"

#include "GameTestEngine.h"
#include "ScriptedRoom.h"
#include "engine/GameObject.h"
#include "game/autoplay/MatchReporter.h"
#include "game/protocol/GameEvent.h"
#include "game/protocol/NetworkEvent.h"
#include "game/protocol/RoomReference.h"
#include "game/scenes/Ui.h"
#include "game/scenes/WidgetNames.h"

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Korvadel;
using Scripts::NotificationSystem::GameEvent;
using Scripts::NotificationSystem::NetworkEvent;

namespace {

// Drives a MatchReporter and an AutoplayDriver on one object by raising the game events by hand,
// with no scene behind them. A press of PLAY only adds to a counter; the next match starts when
// the test calls PlayMatch again.
class LostMatchesTest : public Testing::GameTestEngine {
public: // the table's rows reach into it
    LostMatchesTest() { SetUpRun(); }

    // The unattended run's object (reporter and driver) and the lobby's PLAY, on the engine there is.
    void SetUpRun() {
        // The result, the output and the press count belong to the fixture and outlive a row of
        // the table, so they are reset here; otherwise the second row would start with the first
        // row's finished result and two presses.
        result = {};
        out.str("");
        joinPresses = 0;
        roomReference.room = nullptr;
        engine::GameObject* run = engine::GameObject::Create("UnattendedRun");
        // Inactive until both components have their fields, so that activation finds the wiring
        // complete.
        run->SetActive(false);
        reporter = run->AddComponent<MatchReporter>();
        reporter->roomReference = &roomReference;
        reporter->enterOutState = &enterOut;
        reporter->enterWaitingState = &enterWaiting;
        reporter->enterPlayingState = &enterPlaying;
        reporter->onRoomError = &onRoomError;
        reporter->unattended = true;
        reporter->driverRetries = true;
        // More than the three matches the test starts, so the finish it sees comes from the losses
        // and not from reaching this number.
        reporter->matchesToPlay = 5;
        reporter->result = &result;
        reporter->out = &out;
        driver = run->AddComponent<AutoplayDriver>();
        driver->reporter = reporter;
        run->SetActive(true);
        // The lobby's PLAY: the driver presses it to join again.
        Ui::MakeButton(engine::GameObject::Create("Lobby"), WidgetNames::JoinButton, "PLAY", {270, 480},
                       {200, 64}, [this] { ++joinPresses; });
    }

    // One match: joined, started, then `lose` ends it.
    void PlayMatch(const std::function<void(Testing::ScriptedRoom&)>& lose) {
        // Each match has its own room, and the earlier ones stay owned here until the fixture
        // goes, so a pointer still held to a past room does not dangle.
        rooms.push_back(std::make_unique<Testing::ScriptedRoom>());
        Testing::ScriptedRoom& room = *rooms.back();
        room.AddPlayer({.id = "p1", .clientId = room.ClientId(), .money = 300});
        room.AddPlayer({.id = "bot", .clientId = "bot", .isBot = true});
        // Set before the events are raised, so that their listeners find this match's room.
        roomReference.room = &room;
        enterWaiting.Raise();
        enterPlaying.Raise();
        lose(room);
        // Time for the driver to react to the loss; the count of PLAY presses depends on it.
        RunSeconds(2.0);
    }

    GameEvent enterOut{"enterOutState"}, enterWaiting{"enterWaitingState"}, enterPlaying{"enterPlayingState"};
    NetworkEvent onRoomError{"onRoomError"};
    Scripts::Networking::RoomReference roomReference;
    std::vector<std::unique_ptr<Testing::ScriptedRoom>> rooms;
    AutoplayResult result;
    std::ostringstream out;
    MatchReporter* reporter = nullptr;
    AutoplayDriver* driver = nullptr;
    int joinPresses = 0;
};

} // namespace

TEST_F(LostMatchesTest, ThreeMatchesLostInARowEndTheRunWithTheirReason) {
    struct Loss {
        const char* what;
        // Takes the fixture as an argument because the lambdas capture nothing, yet must raise its
        // events and clear its room reference.
        std::function<void(LostMatchesTest&, Testing::ScriptedRoom&)> lose;
        const char* reason;
    };
    const std::vector<Loss> losses = {
        {"a server that resets the room socket mid-match",
         [](LostMatchesTest& test, Testing::ScriptedRoom&) {
             // The error comes before the room is left, and its text returns in the expected
             // reason behind "room error: ".
             test.onRoomError.Raise({},
                                    std::string("the connection to 127.0.0.1:1 was lost: Connection reset "
                                                "by peer"));
             test.roomReference.room = nullptr;
             test.enterOut.Raise();
         },
         "room error: the connection to 127.0.0.1:1 was lost: Connection reset by peer"},
        {"a server that takes the player out of the match",
         [](LostMatchesTest& test, Testing::ScriptedRoom& room) {
             // No room error is raised in this row: the reason has to come from p1's removal, made
             // while the reference still points at the room.
             room.RemovePlayer("p1");
             room.Set("game.gameStatus", "ENDED");
             test.roomReference.room = nullptr;
             test.enterOut.Raise();
         },
         "the server took the player out of the match"},
    };
    for (const Loss& loss : losses) {
        SCOPED_TRACE(loss.what);
        // The engine comes first, because SetUpRun creates its objects on the current one and
        // replaces the reporter and driver pointers.
        StartEngine();
        SetUpRun();
        for (int match = 1; match <= 3; ++match) {
            PlayMatch([&](Testing::ScriptedRoom& room) { loss.lose(*this, room); });
            // The losses count 1, 2, 3 while the matches played stay at 0: a lost match is not a
            // played one.
            ASSERT_EQ(reporter->matchesLostInARow(), match) << out.str();
            EXPECT_EQ(reporter->matchesPlayed(), 0);
        }
        EXPECT_EQ(joinPresses, 2) << "a join after each of the first two, none after the third";
        ASSERT_TRUE(result.finished) << out.str();
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.reason, std::string(loss.reason) + " (gave up after 3 matches lost in a row)");
        // The log line is matched by its start, with the bare reason; only the result carries the
        // "gave up" ending.
        EXPECT_NE(out.str().find("[play] match lost: " + std::string(loss.reason)), std::string::npos)
            << out.str();
    }
}
