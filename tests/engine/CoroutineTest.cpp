// Timed sequences and invokes under the fixed-step clock: when waits end, nesting, stopping, failures.
#include "engine/Coroutine.h"

#include "HookRecorder.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/LogCapture.h"
#include "engine/Time.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

using engine::Coroutine;
using engine::Engine;
using engine::EngineConfig;
using engine::GameObject;

namespace {

// Steps an engine by hand with a fixed frame time, so the exact frame in which a coroutine or a
// delayed invoke runs can be worked out and compared. Step supplies the clock, and the coroutines
// of Sequencer write what they reach into its journal, which the tests take after running some
// frames and check as joined text. FrameProbe reports the other half, the moment a coroutine frame
// goes away. Where objects are used, the Engine is constructed before them, and taking the journal
// empties it, so each check covers just what happened since the last one.
EngineConfig Step(double seconds) {
    EngineConfig config;
    config.fixedStep = seconds;
    return config;
}

// Sets a flag when the coroutine frame holding it is destroyed.
struct FrameProbe {
    bool* destroyed;
    ~FrameProbe() { *destroyed = true; }
};

class Sequencer : public engine::Component {
public:
    Journal journal;
    bool ready = false;

    // "begin" is written inside StartCoroutine itself and the second entry on resuming, so the
    // frame number in the journal is the measured end of the wait.
    Coroutine WaitThenMark(float seconds) {
        journal.Add("begin");
        co_await engine::WaitForSeconds{seconds};
        journal.Add("resumed at frame " + std::to_string(engine::Time::frameCount()));
    }
    Coroutine FramesAndCondition() {
        journal.Add("a");
        co_await engine::NextFrame{};
        journal.Add(std::string("b") + std::to_string(engine::Time::frameCount()));
        // The lambda reads the member on each call rather than a copy, so a change of ready made
        // between frames would be seen.
        co_await engine::WaitUntil{[this] { return ready; }};
        journal.Add(std::string("c") + std::to_string(engine::Time::frameCount()));
    }
    // The tag is taken by value, so the coroutine frame holds its own copy for use after the wait.
    Coroutine Inner(std::string tag, bool fail) {
        journal.Add(tag + " start");
        co_await engine::NextFrame{};
        // Thrown after the wait, so the failure comes up while the engine is resuming the sequence
        // and not inside StartCoroutine.
        if (fail) {
            throw std::runtime_error("inner failed");
        }
        journal.Add(tag + " end");
    }
    Coroutine Outer(bool fail) {
        journal.Add("outer start");
        // An exception from Inner comes out of this co_await. Outer does not catch it, so with
        // fail set nothing below is written and Outer ends too.
        co_await Inner("inner", fail);
        journal.Add("outer after inner");
        co_await Inner("second", false);
        journal.Add("outer end");
    }
    Coroutine WaitOn(std::function<bool()> predicate, bool* destroyed) {
        // A local of the coroutine lives in its frame, so the flag is set both when the sequence
        // runs to its end and when it is stopped halfway.
        FrameProbe probe{destroyed};
        co_await engine::WaitUntil{std::move(predicate)};
        journal.Add("resumed");
    }
    Coroutine Forever(bool* destroyed) {
        FrameProbe probe{destroyed};
        // The loop has no exit, so the probe's flag can only mean that the frame was destroyed
        // from outside. The first tick is written at the start: n frames give n + 1 ticks.
        for (;;) {
            journal.Add("tick");
            co_await engine::NextFrame{};
        }
    }
};

} // namespace

// "s seconds" ends in the first frame whose time is at least s after the wait began.
TEST(Coroutine, WaitForSecondsEndsInTheFirstFrameAtOrAfterTheDelay) {
    struct Case {
        double step;
        float seconds;
        int startFrame; // 0: started before the first frame
        // Counted from the engine's first frame, not from the start of the wait.
        std::int64_t expectedFrame;
    };
    // With steps of 0.3 the clock reads 0.9 in frame 3 and 1.2 in frame 4, so 1 s ends in frame 4.
    // Started in frame 2 at 0.2, a wait of 0.25 is due at 0.45: frame 4 (0.4) is too early, frame
    // 5 ends it. A wait of 0 still takes one frame. 0.3f is slightly more than three steps of 0.1
    // in double, yet frame 3 must end it, so the comparison has to absorb float rounding.
    const Case cases[] = {
        {1.0 / 60.0, 1.0f, 0, 60}, {0.1, 0.3f, 0, 3}, {0.3, 1.0f, 0, 4},
        {0.1, 0.0f, 0, 1},         {0.5, 1.0f, 1, 3}, {0.1, 0.25f, 2, 5},
    };
    for (const Case& c : cases) {
        Engine engine(Step(c.step));
        auto* sequencer = GameObject::Create("Host")->AddComponent<Sequencer>();
        engine.RunFrames(c.startFrame);
        sequencer->StartCoroutine(sequencer->WaitThenMark(c.seconds));
        EXPECT_EQ(Joined(sequencer->journal.Take()), "begin") << "runs synchronously up to its first wait";
        // Two frames more than needed: a resume that comes slightly late is then reported with its
        // frame number, and a second resume would show as well.
        engine.RunFrames(static_cast<int>(c.expectedFrame) - c.startFrame + 2);
        EXPECT_EQ(Joined(sequencer->journal.Take()), "resumed at frame " + std::to_string(c.expectedFrame))
            << "step " << c.step << ", wait " << c.seconds << " s from frame " << c.startFrame;
    }
}

TEST(Coroutine, NextFrameAndWaitUntilResumeInLaterFramesOnly) {
    Engine engine(Step(0.1));
    auto* sequencer = GameObject::Create("Host")->AddComponent<Sequencer>();
    sequencer->ready = true; // already true: still not before the next frame
    engine.RunFrame();
    // Started after frame 1, so the plain wait ends in frame 2. The condition is first awaited
    // there and, although true, lets the sequence go on in frame 3.
    auto handle = sequencer->StartCoroutine(sequencer->FramesAndCondition());
    EXPECT_EQ(Joined(sequencer->journal.Take()), "a");
    engine.RunFrame();
    EXPECT_EQ(Joined(sequencer->journal.Take()), "b2");
    EXPECT_TRUE(handle.IsRunning());
    engine.RunFrame();
    EXPECT_EQ(Joined(sequencer->journal.Take()), "c3");
    EXPECT_FALSE(handle.IsRunning());
}

TEST(Coroutine, AwaitedSequenceRunsToItsEndAndItsFailureEndsTheCaller) {
    Engine engine(Step(0.1));
    engine::LogCapture log;
    auto* sequencer = GameObject::Create("Host")->AddComponent<Sequencer>();
    sequencer->StartCoroutine(sequencer->Outer(false));
    engine.RunFrames(3);
    EXPECT_EQ(Joined(sequencer->journal.Take()),
              "outer start inner start inner end outer after inner second start second end outer end");

    auto failing = sequencer->StartCoroutine(sequencer->Outer(true));
    bool probeDestroyed = false;
    auto other = sequencer->StartCoroutine(sequencer->Forever(&probeDestroyed));
    engine.RunFrames(2);
    // Forever ticks once at its start and once in each of the two frames, the one in which its
    // neighbour fails included. "inner end" and "outer after inner" are missing because the
    // exception skipped them.
    EXPECT_EQ(Joined(sequencer->journal.Take()), "outer start inner start tick tick tick");
    EXPECT_FALSE(failing.IsRunning());
    EXPECT_TRUE(other.IsRunning()) << "a failing sequence must not affect the others";
    // One entry for the whole chain: the exception passes through Inner and Outer but is logged
    // once.
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"Exception in timed sequence: inner failed"});
    sequencer->StopCoroutine(other);
    EXPECT_TRUE(probeDestroyed);
}

TEST(Coroutine, SequenceStopsForGoodWhenItsObjectBecomesInactive) {
    Engine engine(Step(0.1));
    GameObject* parent = GameObject::Create("Parent");
    auto* sequencer = parent->AddChild("Host")->AddComponent<Sequencer>();
    bool destroyed = false;
    auto handle = sequencer->StartCoroutine(sequencer->Forever(&destroyed));
    engine.RunFrame();
    parent->SetActive(false); // the parent, not the owner's own object
    EXPECT_TRUE(destroyed) << "the frame of a stopped sequence is destroyed at once";
    EXPECT_FALSE(handle.IsRunning());
    parent->SetActive(true);
    engine.RunFrames(3);
    // One tick from the start and one from the single frame before the deactivation; the three
    // frames after reactivation add none.
    EXPECT_EQ(Joined(sequencer->journal.Take()), "tick tick") << "never resumed after reactivation";

    engine::LogCapture log;
    parent->SetActive(false);
    // The body does not begin when WaitThenMark is called, only when the sequence is started. A
    // refused start therefore leaves the journal without even "begin", and the returned handle is
    // not running.
    EXPECT_FALSE(sequencer->StartCoroutine(sequencer->WaitThenMark(1.0f)).IsRunning());
    EXPECT_TRUE(sequencer->journal.entries.empty());
    EXPECT_TRUE(log.Contains("Coroutine couldn't be started because the game object \"Host\" is inactive"));
}

// A predicate that owns what it reads (a shared_ptr capture) and stops its own sequence while it runs,
// or whose captures stop it as they are released: the predicate lives to the end of its call, the
// sequence is never resumed once stopped, its frame and the captured object go exactly once.
TEST(Coroutine, APredicateThatStopsItsOwnSequenceOutlivesItsCall) {
    struct Watched {
        // Points to a counter outside the object, so the count can still be read once the object
        // is gone.
        int* released = nullptr;
        std::function<void()> onRelease;
        ~Watched() {
            // Counted before the callback, which may re-enter the engine by deactivating the host
            // while this destructor is still running.
            ++*released;
            if (onRelease) {
                onRelease();
            }
        }
    };
    enum class Answer { True, False, Throws };
    struct Case {
        const char* what;
        bool stopInCall;    // the predicate deactivates its own object before it answers
        bool stopOnRelease; // the captured object's release deactivates the object
        bool stopAll;       // StopAllCoroutines instead of deactivating
        Answer answer;
        bool resumed;
    };
    const Case cases[] = {
        {"answers true, nothing stopped", false, false, false, Answer::True, true},
        {"deactivates its object, then answers true", true, false, false, Answer::True, false},
        {"deactivates its object, then answers false", true, false, false, Answer::False, false},
        {"deactivates its object, then throws", true, false, false, Answer::Throws, false},
        {"stops every sequence of its owner, then answers true", true, false, true, Answer::True, false},
        {"answers true; its release once the sequence ended deactivates the object", false, true, false,
         Answer::True, true},
        {"answers false; the object deactivated by someone else, the release deactivates it again", false,
         true, false, Answer::False, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine engine(Step(0.1));
        engine::LogCapture log;
        auto* sequencer = GameObject::Create("Host")->AddComponent<Sequencer>();
        int released = 0;
        bool frameDestroyed = false;
        auto watched = std::make_shared<Watched>();
        watched->released = &released;
        if (c.stopOnRelease) {
            watched->onRelease = [sequencer] { sequencer->gameObject()->SetActive(false); };
        }
        const auto stop = [sequencer, &c] {
            if (c.stopAll) {
                sequencer->StopAllCoroutines();
            } else {
                sequencer->gameObject()->SetActive(false);
            }
        };
        // Moving the pointer into the capture leaves the test without a reference, so the
        // predicate alone keeps Watched alive. std::function needs a copyable callable, and with a
        // shared_ptr copies share one Watched, so its release is counted once however often the
        // predicate is copied.
        auto handle = sequencer->StartCoroutine(sequencer->WaitOn(
            [watched = std::move(watched), stop, &c]() {
                if (c.stopInCall) {
                    stop();
                }
                // Read after the stop: the capture must still be there.
                if (c.answer == Answer::Throws && *watched->released == 0) {
                    throw std::runtime_error("predicate failed");
                }
                return c.answer == Answer::True && *watched->released == 0;
            },
            &frameDestroyed));
        // Just the last case comes here. The predicate has answered false in one frame, then the
        // object is deactivated from outside; that destroys the sequence, and the release of
        // Watched calls SetActive(false) again from within the first call.
        if (!c.stopInCall && c.answer == Answer::False) {
            engine.RunFrame();
            sequencer->gameObject()->SetActive(false);
        }
        engine.RunFrames(3);
        EXPECT_EQ(Joined(sequencer->journal.Take()), c.resumed ? "resumed" : "");
        EXPECT_FALSE(handle.IsRunning());
        EXPECT_TRUE(frameDestroyed);
        // 0 would mean that something still holds the predicate, 2 that the captured object was
        // destroyed twice.
        EXPECT_EQ(released, 1);
    }
}

TEST(Coroutine, DisablingTheComponentKeepsItsSequenceRunning) {
    Engine engine(Step(0.1));
    auto* sequencer = GameObject::Create("Host")->AddComponent<Sequencer>();
    bool destroyed = false;
    sequencer->StartCoroutine(sequencer->Forever(&destroyed));
    // Unlike deactivating the object, this switches off just the component: the ticks go on, one
    // at the start and one in each of two frames.
    sequencer->SetEnabled(false);
    engine.RunFrames(2);
    EXPECT_EQ(Joined(sequencer->journal.Take()), "tick tick tick");
}

TEST(Invoke, RunsOnceAfterTheDelayAndCanBeCancelled) {
    Engine engine(Step(0.1));
    engine::LogCapture log;
    auto* host = GameObject::Create("Host")->AddComponent<Sequencer>();
    std::vector<std::int64_t> frames;
    host->Invoke([&] { frames.push_back(engine::Time::frameCount()); }, 0.5f);
    // The negative sign tells this entry from the 0.5 s one. A delay of 0 does not run inside
    // Invoke but in the next frame, hence -1.
    host->Invoke([&] { frames.push_back(-engine::Time::frameCount()); }, 0.0f);
    const auto cancelled = host->Invoke([&] { frames.push_back(999); }, 0.2f);
    // Due in frame 1 like the zero delay. Its exception is logged and must not keep the 0.5 s
    // invoke from running in frame 5.
    host->Invoke([] { throw std::runtime_error("invoke failed"); }, 0.1f);
    host->CancelInvoke(cancelled);
    EXPECT_TRUE(host->IsInvoking());
    // Runs past the longest delay, so a repeated invoke or the cancelled 999 would appear in the
    // list.
    engine.RunFrames(8);
    EXPECT_EQ(frames, (std::vector<std::int64_t>{-1, 5}));
    EXPECT_FALSE(host->IsInvoking());
    EXPECT_TRUE(log.Contains("Exception in Sequencer.Invoke on \"Host\": invoke failed"));

    host->Invoke([&] { frames.push_back(1000); }, 0.1f);
    host->gameObject()->SetActive(false); // invokes survive deactivation
    engine.RunFrame();
    EXPECT_EQ(frames.back(), 1000);
    host->Invoke([&] { frames.push_back(2000); }, 0.1f);
    // Without a handle it drops whatever is pending. The object is still inactive here, but the
    // check above shows that this alone would not have held the invoke back.
    host->CancelInvoke();
    engine.RunFrame();
    EXPECT_EQ(frames.back(), 1000);
}

// The time scale moves the frame clock and everything timed by it: a wait of 1 s at 0.1 s a frame lasts
// 10 frames at 1, 5 at 2 and never ends while the scale is 0; a scale of 1 leaves the clock at frame x
// step exactly, as if it had never been changed.
TEST(Coroutine, TheTimeScaleSpeedsUpAndStopsTheClockAndItsWaits) {
    Engine engine(Step(0.1));
    auto* sequencer = GameObject::Create("Host")->AddComponent<Sequencer>();
    engine.RunFrames(2);
    EXPECT_EQ(engine.time(), 2 * 0.1);

    engine.SetTimeScale(2.0);
    // The wait begins at 0.2 and is due at 1.2. Frames 3 to 6 bring the clock to 1.0 in steps of
    // 0.2, and frame 7 reaches 1.2.
    sequencer->StartCoroutine(sequencer->WaitThenMark(1.0f));
    sequencer->journal.Take();
    engine.RunFrames(4);
    EXPECT_TRUE(sequencer->journal.Take().empty()) << "0.8 s of a 1 s wait";
    EXPECT_NEAR(engine.deltaTime(), 0.2, 1e-6);
    engine.RunFrame();
    EXPECT_EQ(Joined(sequencer->journal.Take()), "resumed at frame 7");

    engine.SetTimeScale(0.0);
    sequencer->StartCoroutine(sequencer->WaitThenMark(0.1f));
    sequencer->journal.Take();
    const double paused = engine.time();
    // Frames are still counted while time stands: 7 + 50 = 57, so the 0.1 s wait ends in frame 58,
    // the first one after the scale is back at 1.
    engine.RunFrames(50);
    EXPECT_EQ(engine.time(), paused);
    EXPECT_EQ(engine.deltaTime(), 0.0f);
    EXPECT_TRUE(sequencer->journal.Take().empty()) << "nothing timed moves while the clock stands";

    engine.SetTimeScale(1.0);
    engine.RunFrame();
    EXPECT_EQ(Joined(sequencer->journal.Take()), "resumed at frame 58");
    EXPECT_NEAR(engine.time(), paused + 0.1, 1e-9);

    Engine fresh(Step(1.0 / 60.0));
    fresh.SetTimeScale(1.0);
    fresh.RunFrames(7);
    // Compared exactly on purpose: the clock has to be the product of frame and step, since adding
    // up seven steps could differ in the last bits.
    EXPECT_EQ(fresh.time(), 7 * (1.0 / 60.0)) << "an unchanged scale is the plain fixed-step clock";
}
