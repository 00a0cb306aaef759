// RoomLossRecorder: which ends of a room the next lobby tells the player about, and with which reason.
#include "game/match/RoomLossRecorder.h"

#include "GameTestEngine.h"
#include "engine/GameObject.h"
#include "game/match/LobbyNotice.h"
#include "net/LeaveInfo.h"

#include <string>

using namespace Korvadel;

namespace {

class RoomLossRecorderTest : public Testing::GameTestEngine {
protected:
    RoomLossRecorderTest() {
        recorder = engine::GameObject::Create("RoomStateController")->AddComponent<RoomLossRecorder>();
        recorder->notice = &notice;
        recorder->OnRoomJoin();
    }
    LobbyNotice notice;
    RoomLossRecorder* recorder = nullptr;
};

} // namespace

TEST_F(RoomLossRecorderTest, AnErrorThenItsCloseIsToldOnceWithTheErrorsReason) {
    recorder->OnRoomError(std::string("reserved bits set in a frame from the server"));
    recorder->OnRoomLeave(net::LeaveInfo{1006, false});
    // The reason is the log's; the lobby says it in plain words.
    EXPECT_EQ(notice.message, "The match was lost. Press PLAY to join another one.");
    EXPECT_EQ(log.Errors().size(), 2u); // each said once in the log
    EXPECT_TRUE(log.Contains("reserved bits set in a frame from the server"));
}

TEST_F(RoomLossRecorderTest, AnUnaskedLeaveIsALossButNotTheEndOfAMatchOrThePlayersOwnLeave) {
    recorder->OnRoomLeave(net::LeaveInfo{1006, false});
    EXPECT_EQ(notice.message, "The match was lost. Press PLAY to join another one.");

    recorder->OnRoomLeave(net::LeaveInfo{4000, true}); // consented: the player's own leave
    EXPECT_TRUE(notice.message.empty());

    recorder->OnMatchEnded();
    recorder->OnRoomLeave(net::LeaveInfo{4000, false}); // the server closing an ended match
    EXPECT_TRUE(notice.message.empty());

    recorder->OnRoomJoin(); // a new match: losing it counts again
    recorder->OnRoomLeave(net::LeaveInfo{1006, false});
    EXPECT_FALSE(notice.message.empty());
}
