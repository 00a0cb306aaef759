// The course of taking a seat back, on a clock the test moves: when the tries start after failures and
// after tries that hang, and when the hold gives up, with a try in flight at its end.
#include "game/protocol/RejoinSchedule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Korvadel::Scripts::Networking::RejoinSchedule;
using namespace std::chrono_literals;

namespace {

using Step = RejoinSchedule::Step;

// How each try ends, in order; the last one repeats.
enum class Try { FailsAtOnce, FailsAfter1s, Hangs, InFlightAtTheEnd };

// Runs the schedule every 10 ms over `hold` plus 5 s and writes down the millisecond of each try's
// start, each timeout and the give-up.
std::vector<std::string> Course(std::chrono::milliseconds hold, const std::vector<Try>& tries) {
    const auto start = RejoinSchedule::Clock::time_point{} + 1h;
    RejoinSchedule schedule(start, hold);
    std::vector<std::string> course;
    std::chrono::milliseconds failsAt{-1};
    for (auto at = 0ms; at <= hold + 5s; at += 10ms) {
        const auto now = start + at;
        if (schedule.InFlight() && at == failsAt) {
            schedule.AttemptFailed(now);
        }
        switch (schedule.Next(now)) {
        case Step::Wait:
            break;
        case Step::Start: {
            schedule.AttemptStarted(now);
            course.push_back("try " + std::to_string(at.count()));
            const Try kind = tries[std::min<std::size_t>(schedule.Attempts() - 1, tries.size() - 1)];
            failsAt = kind == Try::FailsAtOnce ? at : kind == Try::FailsAfter1s ? at + 1s : -1ms;
            if (kind == Try::FailsAtOnce) {
                schedule.AttemptFailed(now);
            }
            if (kind == Try::InFlightAtTheEnd) {
                failsAt = hold + 500ms; // an answer after the hold: still waited for
            }
            break;
        }
        case Step::TimedOut:
            course.push_back("timeout " + std::to_string(at.count()));
            schedule.AttemptFailed(now);
            break;
        case Step::GiveUp:
            course.push_back("give up " + std::to_string(at.count()));
            return course;
        }
    }
    return course;
}

} // namespace

TEST(RejoinSchedule, TriesWithAGrowingPauseATimeoutEachAndGivesUpOnlyAfterTheHold) {
    struct Case {
        const char* what;
        std::chrono::milliseconds hold;
        std::vector<Try> tries;
        std::vector<std::string> course;
    };
    const std::vector<Case> cases = {
        {"refused connections: the pause doubles from 0.25 s to 1 s, none after the hold",
         4s,
         {Try::FailsAtOnce},
         {"try 0", "try 250", "try 750", "try 1750", "try 2750", "try 3750", "give up 4000"}},
        {"tries that fail 1 s in: the pause counts from the failure",
         5s,
         {Try::FailsAfter1s},
         {"try 0", "try 1250", "try 2750", "try 4750", "give up 5750"}},
        {"a black hole: each try given up 3 s in, the pause after it",
         8s,
         {Try::Hangs},
         {"try 0", "timeout 3010", "try 3260", "timeout 6270", "try 6770", "timeout 9780", "give up 9790"}},
        {"a try in flight when the hold ends is waited for to its answer",
         2s,
         {Try::FailsAtOnce, Try::InFlightAtTheEnd},
         {"try 0", "try 250", "give up 2500"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Course(c.hold, c.tries), c.course) << c.what;
    }
}

TEST(RejoinSchedule, TheSecondsLeftCountDownToZeroAndStayThere) {
    const auto start = RejoinSchedule::Clock::time_point{} + 1h;
    const RejoinSchedule schedule(start, 25s);
    EXPECT_FLOAT_EQ(schedule.SecondsLeft(start), 25.0f);
    EXPECT_FLOAT_EQ(schedule.SecondsLeft(start + 24500ms), 0.5f);
    EXPECT_FLOAT_EQ(schedule.SecondsLeft(start + 40s), 0.0f);
}

// A refusal right after the seat was lost may come before the server saw the connection go (one this
// client dropped itself): it ends the course only once the grace is over.
TEST(RejoinSchedule, ARefusalIsFinalOnlyAfterTheGrace) {
    const auto start = RejoinSchedule::Clock::time_point{} + 1h;
    const RejoinSchedule schedule(start, 25s);
    EXPECT_FALSE(schedule.RefusalIsFinal(start + 10ms));
    EXPECT_FALSE(schedule.RefusalIsFinal(start + RejoinSchedule::RefusalGrace - 1ms));
    EXPECT_TRUE(schedule.RefusalIsFinal(start + RejoinSchedule::RefusalGrace));
    EXPECT_TRUE(schedule.RefusalIsFinal(start + 24s));
}
