// Signal and Subscription: order, changes made by listeners while they run, a Signal destroyed by its
// own listener, caught exceptions, and subscriptions that outlive their Signal.
#include "net/schema/Signal.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using net::schema::Signal;
using net::schema::Subscription;

// Listeners a, b, c, d append their name to `log`; b also runs the case's action once.
struct Listeners {
    Signal<int> signal;
    std::string log;
    Signal<int>::ListenerId a = 0, b = 0, c = 0, d = 0, e = 0;
    std::function<void(Listeners&)> duringB;

    Signal<int>::ListenerId Named(char name) {
        return signal.AddListener([this, name](int) { log += name; });
    }
    Listeners() {
        a = Named('a');
        b = signal.AddListener([this](int) {
            log += 'b';
            if (auto action = std::exchange(duringB, nullptr)) {
                action(*this);
            }
        });
        c = Named('c');
        d = Named('d');
    }
};

TEST(Signal, ChangesMadeByARunningListenerApplyAsDocumented) {
    struct Case {
        const char* what;
        std::function<void(Listeners&)> duringB;
        std::string first;  // what the Invoke that runs the action calls
        std::string second; // what the next Invoke calls
        bool hasListeners;
    };
    const std::vector<Case> cases = {
        {"nothing", [](Listeners&) {}, "abcd", "abcd", true},
        {"removes itself", [](Listeners& l) { l.signal.RemoveListener(l.b); }, "abcd", "acd", true},
        {"removes a later one", [](Listeners& l) { l.signal.RemoveListener(l.c); }, "abd", "abd", true},
        {"removes an earlier one", [](Listeners& l) { l.signal.RemoveListener(l.a); }, "abcd", "bcd", true},
        {"adds one", [](Listeners& l) { l.e = l.Named('e'); }, "abcd", "abcde", true},
        {"adds one and removes it",
         [](Listeners& l) {
             l.e = l.Named('e');
             l.signal.RemoveListener(l.e);
         },
         "abcd", "abcd", true},
        {"removes every listener", [](Listeners& l) { l.signal.RemoveAllListeners(); }, "ab", "", false},
        {"removes every listener, then adds one",
         [](Listeners& l) {
             l.signal.RemoveAllListeners();
             l.e = l.Named('e');
         },
         "ab", "e", true},
        {"ignores unknown ids",
         [](Listeners& l) {
             l.signal.RemoveListener(0);
             l.signal.RemoveListener(999);
         },
         "abcd", "abcd", true},
        // A nested Invoke is a new one: it already runs what was added before it.
        {"adds one, then invokes again",
         [](Listeners& l) {
             l.e = l.Named('e');
             l.signal.Invoke(2);
         },
         "ab"
         "abcde"
         "cd",
         "abcde", true},
        {"removes itself and c, then invokes again",
         [](Listeners& l) {
             l.signal.RemoveListener(l.b);
             l.signal.RemoveListener(l.c);
             l.signal.Invoke(2);
         },
         "ab"
         "ad"
         "d",
         "ad", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Listeners l;
        l.duringB = c.duringB;
        l.signal.Invoke(1);
        EXPECT_EQ(l.log, c.first);
        l.log.clear();
        l.signal.Invoke(1);
        EXPECT_EQ(l.log, c.second);
        EXPECT_EQ(l.signal.HasListeners(), c.hasListeners);
    }
}

TEST(Signal, HasListenersCountsOnlyListenersNotRemoved) {
    Signal<> signal;
    EXPECT_FALSE(signal.HasListeners());
    signal.Invoke(); // no listener ever: nothing to do
    std::vector<Signal<>::ListenerId> ids;
    for (int i = 0; i < 9; ++i) { // more than fit beside the list's header
        ids.push_back(signal.AddListener([] {}));
    }
    for (std::size_t i = 0; i + 1 < ids.size(); ++i) {
        signal.RemoveListener(ids[i]);
        signal.RemoveListener(ids[i]); // twice: ignored
        EXPECT_TRUE(signal.HasListeners());
    }
    // Removed during an Invoke: exact before the list is tidied up.
    signal.AddListener([&] {
        signal.RemoveListener(ids.back());
        EXPECT_TRUE(signal.HasListeners());
        signal.RemoveAllListeners();
        EXPECT_FALSE(signal.HasListeners());
    });
    signal.Invoke();
    EXPECT_FALSE(signal.HasListeners());
    signal.RemoveAllListeners();
    EXPECT_FALSE(signal.HasListeners());
}

// Under ASan this catches a running listener whose function object was moved or freed: each
// listener reads its captures after the change.
TEST(Signal, ARunningListenerSurvivesAddingManyListenersAndRemovingItself) {
    struct Shared {
        Signal<int> signal;
        Signal<int>::ListenerId self = 0;
        std::vector<int> calls = std::vector<int>(3, 0);
    } s;
    Shared* p = &s;
    // Held inside the std::function (one pointer): moving the slot would move it.
    s.signal.AddListener([p](int) {
        for (int i = 0; i < 100; ++i) { // grows the list several times while this one runs
            p->signal.AddListener([p](int) { ++p->calls[1]; });
        }
        ++p->calls[0];
    });
    // Held on the heap (a long string): destroying the slot would free it.
    const std::string name(40, 'x');
    s.self = s.signal.AddListener([p, name](int) {
        p->signal.RemoveListener(p->self);
        p->calls[2] += static_cast<int>(name.size());
    });
    s.signal.Invoke(0);
    EXPECT_EQ(s.calls, (std::vector<int>{1, 0, 40}));
    s.signal.Invoke(0);
    EXPECT_EQ(s.calls, (std::vector<int>{2, 100, 40}));
}

TEST(Signal, AListenerMayDestroyTheSignalMidInvoke) {
    enum class Way { Directly, FromANestedInvoke, FromTheCapturesOfARemovedListener };
    struct Case {
        Way way;
        const char* log;
    };
    // The listeners after the destroying one still run in that Invoke, as they were already due.
    for (const Case& c : {Case{Way::Directly, "destroyed;next;last;"},
                          Case{Way::FromANestedInvoke, "destroyed;next;last;back;last;"},
                          Case{Way::FromTheCapturesOfARemovedListener, "removed;next;last;"}}) {
        SCOPED_TRACE(static_cast<int>(c.way));
        auto signal = std::make_unique<Signal<int>>();
        std::string log;
        std::string* out = &log;
        Subscription self;
        Subscription droppedInside;
        Subscription outlived;
        if (c.way == Way::FromTheCapturesOfARemovedListener) {
            // Freed when the Invoke that removed the listener tidies up.
            struct DestroyOnDestroy {
                explicit DestroyOnDestroy(std::unique_ptr<Signal<int>>* owner) : signal(owner) {}
                std::unique_ptr<Signal<int>>* signal;
                ~DestroyOnDestroy() { signal->reset(); }
            };
            auto captured = std::make_shared<DestroyOnDestroy>(&signal);
            self = signal->Subscribe([captured, &self, out](int) {
                self.Unsubscribe();
                *out += "removed;";
            });
        } else {
            signal->AddListener([&signal, nested = c.way == Way::FromANestedInvoke, out](int depth) {
                if (nested && depth == 0) {
                    signal->Invoke(1);
                    *out += "back;";
                    return;
                }
                signal.reset();
                *out += "destroyed;"; // reads this listener's captures after its Signal is gone
            });
        }
        droppedInside = signal->Subscribe([&](int) {
            log += "next;";
            droppedInside.Unsubscribe(); // the list is still alive until the Invoke ends
        });
        outlived = signal->Subscribe([&](int) { log += "last;"; });
        signal->Invoke(0);
        EXPECT_EQ(signal, nullptr);
        EXPECT_EQ(log, c.log);
        outlived.Unsubscribe(); // the Signal is gone: nothing happens
    }
}

TEST(Signal, AThrowingListenerIsReportedAndTheOthersStillRun) {
    static std::vector<std::string> reported;
    reported.clear();
    net::schema::SetListenerErrorHandler([](std::string_view message) { reported.emplace_back(message); });
    Signal<const std::string&> signal;
    std::string seen;
    signal.AddListener([](const std::string& what) {
        if (what == "runtime") {
            throw std::runtime_error("listener broke");
        }
        if (what == "other") {
            throw 42;
        }
    });
    signal.AddListener([&](const std::string& what) { seen += what + ";"; });
    signal.AddListener(nullptr); // an empty handler throws std::bad_function_call
    for (const char* what : {"runtime", "other", "none"}) {
        signal.Invoke(what);
    }
    net::schema::SetListenerErrorHandler(nullptr);
    EXPECT_EQ(seen, "runtime;other;none;");
    ASSERT_EQ(reported.size(), 5u);
    EXPECT_EQ(reported[0], "listener broke");
    EXPECT_EQ(reported[2], "unknown exception");
    EXPECT_EQ(reported[1], reported[3]); // what() of std::bad_function_call
}

TEST(Signal, SubscriptionsEndTheirListenerOnceAndOutliveTheirSignal) {
    auto signal = std::make_unique<Signal<>>();
    std::string log;
    Subscription a = signal->Subscribe([&] { log += 'a'; });
    Subscription b = signal->Subscribe([&] { log += 'b'; });
    Subscription c = signal->Subscribe([&] { log += 'c'; });
    Subscription released = signal->Subscribe([&] { log += 'r'; });
    released.Release(); // stays for the Signal's lifetime
    released.Unsubscribe();

    Subscription moved = std::move(a); // `a` no longer controls anything
    a.Unsubscribe();
    b = std::move(c); // ends b's own listener, takes over c's
    signal->Invoke();
    EXPECT_EQ(log, "acr");

    moved.Unsubscribe();
    b.Unsubscribe();
    log.clear();
    signal->Invoke();
    EXPECT_EQ(log, "r");

    // A listener whose captures unsubscribe another listener when they are destroyed, at the end
    // of the Invoke that removed it.
    Subscription other = signal->Subscribe([&] { log += 'o'; });
    struct UnsubscribeOnDestroy {
        explicit UnsubscribeOnDestroy(Subscription* subscription) : target(subscription) {}
        Subscription* target;
        ~UnsubscribeOnDestroy() { target->Unsubscribe(); }
    };
    auto guard = std::make_shared<UnsubscribeOnDestroy>(&other);
    Subscription self;
    self = signal->Subscribe([&self, guard] { self.Unsubscribe(); });
    guard.reset();
    log.clear();
    signal->Invoke();
    signal->Invoke();
    EXPECT_EQ(log, "ro"
                   "r");

    Subscription dangling = signal->Subscribe([&] { log += 'd'; });
    signal.reset();
    dangling.Unsubscribe(); // after its Signal: nothing happens
}

} // namespace
