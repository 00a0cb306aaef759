// Tween and Sequence: timing under the fixed clock, completion, kill, kill with the target, sequence
// layout, guarded callbacks and the easing curves.
#include "engine/Tween.h"

#include "engine/CanvasGroup.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Label.h"
#include "engine/LogCapture.h"
#include "engine/Sequence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

using engine::Ease;
using engine::Engine;
using engine::GameObject;
using engine::Sequence;
using engine::Tween;

namespace {

// Runs tweens and sequences on a fixed clock of 60 frames a second, so a number of frames stands
// for a known time: 30 frames are 0.5 s. The fixture tests start animations on an object or its
// label, run frames, and then compare the animated values, the state of the handles and the
// callbacks that ran. Some handles are dropped at once, and their tweens still go on. Refused
// calls and throwing callbacks show up as errors in a LogCapture, while the easing test calls the
// curve function directly without an engine.
struct TweenFixture : ::testing::Test {
    Engine engine{Config()};
    GameObject* object = nullptr;
    engine::Label* label = nullptr;

    // Uses no member of the fixture, so the engine's initializer can call it before the other
    // members are set.
    static engine::EngineConfig Config() {
        engine::EngineConfig config;
        config.fixedStep = 1.0 / 60.0;
        return config;
    }
    void SetUp() override {
        object = GameObject::Create("Label");
        label = object->AddComponent<engine::Label>("NO GAS");
    }
};

TEST_F(TweenFixture, CompletesExactlyInTheFirstFrameAtItsDurationAndCallsBackOnce) {
    int completions = 0;
    Tween move = Tween::MoveLocal(object, {0, -40}, 1.0f).OnComplete([&] { ++completions; });
    Tween fade = Tween::Fade(label, 0.3f, 0.8f).SetEase(Ease::Linear);
    engine.RunFrames(24); // 0.4 s
    // Halfway through its 0.8 s, the linear fade from 1 to 0.3 stands at 1 - 0.5 * 0.7 = 0.65.
    EXPECT_NEAR(label->alpha, 0.65f, 1e-4);
    engine.RunFrames(35); // frame 59
    EXPECT_EQ(completions, 0);
    EXPECT_GT(object->localPosition().y, -40.0f);
    EXPECT_TRUE(move.IsActive());
    // Sixty steps of 1/60 need not add up to exactly 1 in floating point, yet the tween must
    // finish in this frame and not in the next.
    engine.RunFrame(); // frame 60: 1 s
    EXPECT_EQ(completions, 1);
    EXPECT_FLOAT_EQ(object->localPosition().y, -40.0f);
    EXPECT_FLOAT_EQ(label->alpha, 0.3f);
    EXPECT_TRUE(move.IsComplete());
    EXPECT_FALSE(move.IsActive());
    // Frames after the end must not call back a second time.
    engine.RunFrames(10);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(fade.IsActive());
}

TEST_F(TweenFixture, DelayAndSnappingAndStartValueReadWhenItBegins) {
    Tween move = Tween::MoveAnchored(object, {100, 0}, 0.5f, true).SetDelay(0.5f).SetEase(Ease::Linear);
    engine.RunFrames(10);
    object->transform.anchoredPosition = {50, 0}; // before the delay ends: the tween starts from here
    engine.RunFrames(25);                         // 0.0833 s into the move
    // 35 frames are 0.5833 s, less the 0.5 s delay: a sixth of the 0.5 s move. From 50 to 100 that
    // is 58.33, which snapping turns into a whole number.
    const float x = object->transform.anchoredPosition.x;
    EXPECT_EQ(x, std::round(x));
    EXPECT_NEAR(x, 58.0f, 1.0f);
    // 60 frames in all, which is the delay plus the duration.
    engine.RunFrames(25);
    EXPECT_FLOAT_EQ(object->transform.anchoredPosition.x, 100.0f);
    EXPECT_TRUE(move.IsComplete());
}

TEST_F(TweenFixture, KillStopsWithoutCallbacksAndKillCompleteJumpsToTheEnd) {
    int completions = 0;
    Tween fade = Tween::Fade(label, 0.0f, 1.0f).OnComplete([&] { ++completions; });
    engine.RunFrames(30);
    // Read before the kill, so the 60 frames that follow would show any further change.
    const float halfway = label->alpha;
    fade.Kill();
    engine.RunFrames(60);
    EXPECT_EQ(completions, 0);
    EXPECT_FLOAT_EQ(label->alpha, halfway);
    EXPECT_FALSE(fade.IsActive());

    Tween scale = Tween::Scale(object, 2.0f, 1.0f).OnComplete([&] { ++completions; });
    engine.RunFrames(3);
    // Jumps to the end value and calls back at once, with no frame in between.
    scale.Complete();
    EXPECT_EQ(completions, 1);
    EXPECT_FLOAT_EQ(object->transform.localScale.x, 2.0f);
    scale.Kill(true); // already complete: nothing more
    EXPECT_EQ(completions, 1);
    Tween().Kill(); // an empty handle does nothing
}

TEST_F(TweenFixture, IsKilledWithItsTargetOrLinkWhenDestroyed) {
    int calls = 0;
    Tween fade = Tween::Fade(label, 0.0f, 1.0f).OnComplete([&] { ++calls; });
    GameObject* owner = GameObject::Create("Owner");
    float counted = 0.0f;
    // With no target of its own, this tween depends on the link to end it when the owner is
    // destroyed.
    Tween count = Tween::Value(nullptr, 0, 100, 1.0f, [&](float v) { counted = v; }).SetLink(owner);
    engine.RunFrames(10);
    engine::Destroy(object);
    engine::Destroy(owner);
    engine.RunFrame();
    EXPECT_FALSE(fade.IsActive());
    EXPECT_FALSE(count.IsActive());
    // Taken after the frame that follows the destruction; from here on the setter must not be
    // called with a new value.
    const float last = counted;
    engine.RunFrames(60);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(counted, last);
}

TEST_F(TweenFixture, KillTweensOfStopsEverythingOnThatObjectOnly) {
    GameObject* other = GameObject::Create("Other");
    int completions = 0;
    Tween::Fade(label, 0.0f, 1.0f);
    Sequence::Create().AppendInterval(0.2f).Append(Tween::Scale(object, 2.0f, 1.0f)).OnComplete([&] {
        ++completions;
    });
    Tween keep = Tween::MoveLocal(other, {5, 5}, 1.0f);
    engine.RunFrames(3);
    // The two are the fade, whose target is a component of the object, and the sequence; the scale
    // inside the sequence is not counted by itself. After 3 frames (0.05 s) the sequence is still
    // in its 0.2 s interval, yet completing it carries the scale to 2.
    EXPECT_EQ(Tween::KillTweensOf(object, true), 2);
    EXPECT_EQ(completions, 1); // completed: the sequence's callbacks ran
    EXPECT_FLOAT_EQ(label->alpha, 0.0f);
    EXPECT_FLOAT_EQ(object->transform.localScale.x, 2.0f);
    EXPECT_TRUE(keep.IsActive());
    EXPECT_EQ(Tween::KillTweensOf(object), 0);
}

TEST_F(TweenFixture, SequenceLaysOutAppendJoinIntervalAndCallbacks) {
    auto* group = object->AddComponent<engine::CanvasGroup>();
    group->alpha = 0.0f;
    std::vector<std::string> journal;
    Sequence sequence = Sequence::Create();
    // The move follows the interval and runs from 0.5 to 1.5 s. The joined fade starts together
    // with the move and ends at 0.75 s. The callback comes after the longer of the two, at 1.5 s,
    // so the whole lasts 1.5 s.
    sequence.AppendInterval(0.5f)
        .Append(Tween::MoveAnchored(object, {0, 300}, 1.0f).OnComplete([&] { journal.push_back("moved"); }))
        .Join(Tween::Fade(group, 1.0f, 0.25f).OnComplete([&] { journal.push_back("faded"); }))
        .AppendCallback([&] { journal.push_back("callback"); })
        .OnComplete([&] { journal.push_back("done"); });
    EXPECT_FLOAT_EQ(sequence.Duration(), 1.5f);

    engine.RunFrames(30); // 0.5 s: the interval is over, nothing has moved yet
    EXPECT_FLOAT_EQ(object->transform.anchoredPosition.y, 0.0f);
    engine.RunFrames(15); // 0.75 s: the joined fade is done
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    EXPECT_EQ(journal, std::vector<std::string>{"faded"});
    engine.RunFrames(44); // 1.4833 s
    EXPECT_TRUE(sequence.IsActive());
    engine.RunFrame(); // 1.5 s
    EXPECT_FLOAT_EQ(object->transform.anchoredPosition.y, 300.0f);
    // The move's end, the appended callback and the sequence's own completion all fall in this one
    // frame, and must still run in this order.
    EXPECT_EQ(journal, (std::vector<std::string>{"faded", "moved", "callback", "done"}));
    EXPECT_FALSE(sequence.IsActive());
}

TEST_F(TweenFixture, SequenceDiesWithThePartsTargetAndRefusesLateOrForeignParts) {
    engine::LogCapture log;
    GameObject* other = GameObject::Create("Other");
    bool done = false, called = false;
    Tween move = Tween::MoveLocal(other, {10, 10}, 1.0f);
    Sequence sequence = Sequence::Create();
    // The sequence is given no target itself; the object it depends on comes from the part.
    sequence.Append(move).AppendCallback([&] { called = true; }).OnComplete([&] { done = true; });

    Sequence another = Sequence::Create();
    another.Append(move);    // already in a sequence
    another.Append(another); // itself
    move.Kill();             // a part alone cannot be killed
    EXPECT_EQ(log.Errors().size(), 3u);
    // One frame is enough for the sequence to begin, which closes it to further parts.
    engine.RunFrame();
    sequence.AppendInterval(1.0f); // begun: refused
    EXPECT_EQ(log.Errors().size(), 4u);

    engine::Destroy(other);
    // 1.5 s is longer than the 1 s move, so both callbacks would have run by now if the sequence
    // had outlived the object.
    engine.RunFrames(90);
    EXPECT_FALSE(sequence.IsActive());
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(done);
    EXPECT_FALSE(called);
}

TEST_F(TweenFixture, ThrowingCallbacksAreLoggedAndOtherTweensGoOn) {
    engine::LogCapture log;
    bool second = false;
    Tween::Fade(label, 0.0f, 0.1f).OnComplete([] { throw std::runtime_error("bad callback"); });
    // This one throws from the setter partway through the tween, while the fade above throws on
    // completion; both kinds must be caught.
    Tween::Value(object, 0, 1, 0.1f, [](float v) {
        if (v > 0.5f) {
            throw std::runtime_error("bad setter");
        }
    });
    Tween::Scale(object, 3.0f, 0.1f).OnComplete([&] { second = true; });
    // 10 frames are 0.167 s, past the 0.1 s that all three tweens last.
    engine.RunFrames(10);
    EXPECT_TRUE(second);
    EXPECT_TRUE(log.Contains("bad callback"));
    EXPECT_TRUE(log.Contains("bad setter"));
}

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
    // Relies on Linear being the first enumerator and InOutBounce the last, with no gaps between
    // them; a curve placed outside these two would not be checked.
    for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBounce); ++e) {
        const auto ease = static_cast<Ease>(e);
        EXPECT_FLOAT_EQ(engine::EaseValue(ease, 0.0f), 0.0f) << e;
        EXPECT_FLOAT_EQ(engine::EaseValue(ease, 1.0f), 1.0f) << e;
        EXPECT_FLOAT_EQ(engine::EaseValue(ease, 2.0f), 1.0f) << e; // clamped
    }
    EXPECT_FLOAT_EQ(engine::EaseValue(Ease::Linear, 0.25f), 0.25f);
    // 0.5 squared is 0.25, and the Out form mirrors it: 1 - 0.5 * 0.5 = 0.75.
    EXPECT_FLOAT_EQ(engine::EaseValue(Ease::InQuad, 0.5f), 0.25f);
    EXPECT_FLOAT_EQ(engine::EaseValue(Ease::OutQuad, 0.5f), 0.75f);
    EXPECT_GT(engine::EaseValue(Ease::OutBack, 0.8f), 1.0f); // overshoots
}

} // namespace
