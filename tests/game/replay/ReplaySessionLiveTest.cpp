// A live session: what arrives plays as it comes; a pause holds it back, a faster speed or a skip
// catches up and falls back to 1x once nothing is left to catch up, the skip to now plays what has
// arrived at once, and the end of the watched connection stops the session once all of it has played.
#include "GameTestEngine.h"

#include "game/replay/ReplaySession.h"
#include "net/TrafficEvent.h"

#include <chrono>
#include <thread>

namespace Korvadel::Testing {
namespace {

using Replay::ReplaySession;

class ReplaySessionLiveTest : public GameTestEngine {
public:
    ReplaySessionLiveTest() { StartEngine(); }

    // An incoming frame of the matchmaking socket, as the watched connection reports it.
    void Arrive(ReplaySession& session) {
        net::TrafficEvent event;
        event.socket = net::TrafficEvent::Socket::Matchmaking;
        event.kind = net::TransportEvent::Kind::Frame;
        event.bytes = frame;
        session.Append(event);
        engine->RunFrame(); // the view's clock moves on by a step, past the arrival (if it runs)
    }

    // What the replay handler plays this frame: every event whose time has come.
    int PlayDue(ReplaySession& session) {
        int played = 0;
        while (const auto* next = session.Peek()) {
            if (next->seconds > session.Now()) {
                break;
            }
            session.Pop();
            ++played;
        }
        return played;
    }

    const std::uint8_t bytes[1] = {0x0e};
    std::span<const std::uint8_t> frame{bytes};
};

TEST_F(ReplaySessionLiveTest, APauseHoldsTheViewBackAndTheSkipToNowPlaysWhatArrived) {
    ReplaySession session{ReplaySession::Live{}};
    Arrive(session);
    EXPECT_EQ(PlayDue(session), 1) << "an event plays as it arrives";

    session.TogglePause();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Arrive(session);
    Arrive(session);
    EXPECT_EQ(PlayDue(session), 0) << "paused: the view's clock stands";
    EXPECT_GT(session.SecondsBehind(), 0.2);

    session.SkipToNow();
    EXPECT_FALSE(session.Paused());
    EXPECT_EQ(PlayDue(session), 2);
    EXPECT_EQ(session.SecondsBehind(), 0.0);
}

TEST_F(ReplaySessionLiveTest, CatchingUpFallsBackTo1xOnceNothingIsLeftToPlay) {
    struct Case {
        const char* name;
        void (*control)(ReplaySession&);
    };
    const Case cases[] = {
        {"a faster speed", [](ReplaySession& session) { session.SetSpeed(4.0); }},
        {"a skip to the next turn", [](ReplaySession& session) { session.SkipToNextTurn(1); }},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        ReplaySession session{ReplaySession::Live{}};
        Arrive(session);
        row.control(session);
        EXPECT_GT(session.TimeScale(), 1.0);
        EXPECT_EQ(PlayDue(session), 1);
        EXPECT_EQ(session.Peek(), nullptr) << "nothing more has arrived";
        EXPECT_EQ(session.TimeScale(), 1.0) << "caught up: live at 1x";
        EXPECT_FALSE(session.Skipping());
        EXPECT_FALSE(session.Stopped()) << "the match goes on";
    }
}

TEST_F(ReplaySessionLiveTest, TheEndOfTheConnectionStopsTheSessionOnceWhatArrivedHasPlayed) {
    struct Case {
        bool failed;
        const char* message;
    };
    for (const Case& row : {Case{false, "The match is over"}, Case{true, "The connection was lost"}}) {
        SCOPED_TRACE(row.message);
        ReplaySession session{ReplaySession::Live{}};
        Arrive(session);
        session.EndLive(row.message, row.failed);
        Arrive(session); // after the end: dropped
        EXPECT_FALSE(session.Stopped());
        EXPECT_EQ(PlayDue(session), 1);
        EXPECT_EQ(session.Peek(), nullptr);
        EXPECT_TRUE(session.Stopped());
        EXPECT_EQ(session.Failed(), row.failed);
        EXPECT_EQ(session.Message(), row.message);
    }
}

} // namespace
} // namespace Korvadel::Testing
