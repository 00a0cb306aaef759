// Destroy: end-of-frame and delayed destruction, the hooks it runs, and what ends with the object.
#include "engine/Engine.h"

#include "HookRecorder.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Time.h"
#include "engine/Tween.h"

#include <gtest/gtest.h>

using engine::Coroutine;
using engine::Engine;
using engine::EngineConfig;
using engine::GameObject;
using engine::Ref;

namespace {
// Follows objects from a Destroy call to the frame in which they really go. Ref tells whether an
// object is still alive, HookRecorder writes the hooks to a journal in the order they run, and
// Ticker counts the frames its sequence lived through. Without a delay the object stays usable
// until the end of the next frame run; with one, until the first frame whose time reaches it.
// Sequences, invokes and tweens tied to the object must end along with it.
EngineConfig Step(double seconds) {
    EngineConfig config;
    config.fixedStep = seconds;
    return config;
}

// Waits before it counts, so starting the sequence adds nothing and ticks equals the number of
// frames it was resumed in.
class Ticker : public engine::Component {
public:
    int ticks = 0;
    Coroutine Tick() {
        for (;;) {
            co_await engine::NextFrame{};
            ++ticks;
        }
    }
};
} // namespace

TEST(Destroy, TakesEffectAtTheEndOfTheFrameWithChildrenAndHooksInOrder) {
    Journal journal;
    Engine engine(Step(0.1));
    GameObject* root = GameObject::Create("Root");
    root->AddComponent<HookRecorder>(journal, "root");
    GameObject* child = root->AddChild("Child");
    child->AddComponent<HookRecorder>(journal, "child");
    GameObject* asleep = root->AddChild("Asleep");
    asleep->SetActive(false);
    asleep->AddComponent<HookRecorder>(journal, "asleep"); // never awoken: no OnDestroy
    Ref<GameObject> rootRef(root), childRef(child);
    engine.RunFrame();
    // Discards the hooks from waking up and the first frame, leaving only those of the
    // destruction.
    journal.Take();

    std::vector<std::string> destroyedEvents;
    engine.objectDestroyed.AddListener([&](GameObject& o) { destroyedEvents.push_back(o.name()); });
    engine::Destroy(root);
    EXPECT_TRUE(root->destroyRequested());
    EXPECT_TRUE(rootRef.Alive()) << "still there until the end of the frame";
    engine.RunFrame();
    // The doomed objects still get their Update in this frame. Then OnDisable runs for the whole
    // tree, parent first, before the first OnDestroy.
    EXPECT_EQ(Joined(journal.Take()),
              "root.Update child.Update root.OnDisable child.OnDisable root.OnDestroy child.OnDestroy");
    // The event goes the other way round from the hooks, children before their parent, and also
    // reports the object that was never awoken.
    EXPECT_EQ(destroyedEvents, (std::vector<std::string>{"Asleep", "Child", "Root"}));
    EXPECT_FALSE(rootRef.Alive());
    EXPECT_EQ(childRef.Get(), nullptr);
    engine::Destroy(nullptr); // harmless
}

TEST(Destroy, WithDelayEndsInTheFirstFrameAtOrAfterItAndStopsSequencesAndInvokes) {
    Engine engine(Step(0.1));
    GameObject* popup = GameObject::Create("Popup");
    auto* ticker = popup->AddComponent<Ticker>();
    ticker->StartCoroutine(ticker->Tick());
    bool invoked = false;
    ticker->Invoke([&] { invoked = true; }, 5.0f);
    Ref<GameObject> ref(popup);
    engine::Destroy(popup, 0.5f);
    engine::Destroy(popup, 2.0f); // a later, longer delay does not postpone it
    engine.RunFrames(4);
    // Fatal if the object is gone, because the next line reads its component.
    ASSERT_TRUE(ref.Alive());
    EXPECT_EQ(ticker->ticks, 4);
    engine.RunFrame(); // time 0.5
    EXPECT_FALSE(ref.Alive());
    // Runs the clock to about 6.5 s, well past the 5 s at which the invoke was due.
    engine.RunFrames(60);
    EXPECT_FALSE(invoked) << "an invoke of a destroyed object must never run";
}

TEST(Destroy, TweensOfADestroyedObjectStopWhereTheyAreWithoutCallbacks) {
    Engine engine(Step(0.1));
    GameObject* popup = GameObject::Create("Popup");
    // Outside the tween's range of 0 to 1, so a tween that never ran would fail the check for more
    // than 0.
    float value = -1.0f;
    bool completed = false;
    engine::Tween fade = engine::Tween::Value(popup, 0.0f, 1.0f, 1.0f, [&](float v) { value = v; });
    fade.SetEase(engine::Ease::Linear).OnComplete([&] { completed = true; });
    engine::Destroy(popup, 0.5f);
    // The object goes at 0.5 s, about halfway through the 1 s tween. The bounds below are loose,
    // so they do not depend on whether the tween still moves in that last frame.
    engine.RunFrames(5);
    EXPECT_FALSE(fade.IsActive());
    const float atDestruction = value;
    EXPECT_GT(atDestruction, 0.0f);
    EXPECT_LT(atDestruction, 1.0f);
    engine.RunFrames(10);
    EXPECT_FLOAT_EQ(value, atDestruction);
    EXPECT_FALSE(completed);
}

TEST(Destroy, OnDestroyMayDestroyOthersInTheSameFrameAndAddChildrenThatGoWithIt) {
    Engine engine(Step(0.1));
    GameObject* other = GameObject::Create("Other");
    // Destroys another object and gives its own a new child from inside OnDestroy, while the
    // engine is already carrying out a destruction.
    struct Chain : engine::Component {
        GameObject* next = nullptr;
        void OnDestroy() override {
            engine::Destroy(next);
            gameObject()->AddChild("Late")->AddComponent<Ticker>(); // freed with its parent, never updated
        }
    };
    GameObject* first = GameObject::Create("First");
    first->AddComponent<Chain>()->next = other;
    Ref<GameObject> otherRef(other);
    engine::Destroy(first);
    engine.RunFrame();
    // One frame is enough for both: a request made during the destruction is handled in the same
    // frame, not put off to the next.
    EXPECT_FALSE(otherRef.Alive());
    engine.RunFrames(2); // the late child's component must be gone from the update list
}
