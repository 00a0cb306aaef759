// Event: order of listeners, removal and addition during a raise, guarded listeners.
#include "engine/Event.h"

#include "engine/LogCapture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using engine::Event;
using engine::ListenerHandle;

// Exercises Event by itself, with no Engine, mostly through listeners that change the event while
// it is being raised. Listeners run in the order they were added. A removal takes effect at once,
// even for a raise in progress, whereas an addition counts only from the next raise. A listener
// that throws is logged and does not keep the following ones from running.
TEST(Event, ListenersRunInOrderAndRemovedOnesAreSkippedForTheRestOfTheRaise) {
    Event<int> event;
    std::vector<std::string> calls;
    // Captured by reference, because a listener needs handles that are assigned only after it has
    // been added.
    ListenerHandle second = 0, third = 0;
    event.AddListener([&](int v) {
        calls.push_back("first " + std::to_string(v));
        event.RemoveListener(third); // removed before it is reached: not called in this raise
    });
    second = event.AddListener([&](int) {
        calls.push_back("second");
        event.RemoveListener(second); // removes itself while running
    });
    third = event.AddListener([&](int) { calls.push_back("third"); });
    event.Invoke(7);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 7", "second"}));
    calls.clear();
    event.Invoke(8);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 8"}));
    EXPECT_EQ(event.ListenerCount(), 1u);
}

TEST(Event, ListenerAddedDuringARaiseWaitsForTheNextRaise) {
    Event<> event;
    int late = 0;
    bool added = false;
    event.AddListener([&] {
        // Adds the extra listener once only; otherwise the second raise would add another.
        if (!added) {
            added = true;
            event.AddListener([&] { ++late; });
        }
    });
    event.Invoke();
    EXPECT_EQ(late, 0);
    event.Invoke();
    EXPECT_EQ(late, 1);
}

TEST(Event, ThrowingListenerIsLoggedAndTheNextOneStillRuns) {
    engine::LogCapture log;
    Event<> event;
    bool after = false;
    event.AddListener([] { throw std::runtime_error("boom"); });
    // Not a std::exception, so there is no message to log and the guard has to catch any type.
    event.AddListener([] { throw 42; });
    event.AddListener([&] { after = true; });
    event.Invoke();
    EXPECT_TRUE(after);
    ASSERT_EQ(log.Errors().size(), 2u);
    EXPECT_EQ(log.Errors()[0], "Exception in event listener: boom");
    EXPECT_EQ(log.Errors()[1], "Exception in event listener: unknown exception");
}

TEST(Event, RemoveAllDuringARaiseStopsTheRestAndReentrantRaisesWork) {
    Event<int> event;
    std::vector<int> seen;
    event.AddListener([&](int depth) {
        seen.push_back(depth);
        if (depth == 0) {
            // Trace: the outer raise writes 0, the inner one 1 and 101. Then all listeners are
            // removed, so the outer raise never reaches the second listener and 100 is missing.
            event.Invoke(1); // re-entered: every listener sees the inner raise
            event.RemoveAllListeners();
        }
    });
    event.AddListener([&](int depth) { seen.push_back(100 + depth); });
    event.Invoke(0);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 101}));
    EXPECT_EQ(event.ListenerCount(), 0u);
    event.RemoveListener(12345); // unknown handle: nothing happens
}
