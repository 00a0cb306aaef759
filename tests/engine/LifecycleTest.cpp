// Lifecycle: the order of hooks, activation cascades, templates built inactive, guarded hooks.
#include "engine/Component.h"

#include "HookRecorder.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/LogCapture.h"
#include "engine/Template.h"

#include <gtest/gtest.h>

using engine::Engine;
using engine::EngineConfig;
using engine::GameObject;
using engine::Template;

namespace {
// Runs small object trees through an engine with a 0.1 s step and compares the exact order of
// hooks with an expected string. HookRecorder components write to a Journal, and Take() empties
// it, so each comparison covers just what happened since the previous one. Awake, OnEnable and
// OnDisable appear directly after calls such as AddComponent and SetActive, while Start and Update
// need a frame. Each test declares its Journal before the Engine, because recorders hold a
// reference to it and may still write during the engine's teardown.
EngineConfig FixedStep() {
    EngineConfig config;
    config.fixedStep = 0.1;
    return config;
}
} // namespace

TEST(Lifecycle, AddComponentOnActiveObjectAwakesAtOnceAndStartsBeforeTheFirstUpdate) {
    Journal journal;
    Engine engine(FixedStep());
    GameObject* object = GameObject::Create("A");
    object->AddComponent<HookRecorder>(journal, "a");
    EXPECT_EQ(Joined(journal.Take()), "a.Awake a.OnEnable");
    engine.RunFrame();
    EXPECT_EQ(Joined(journal.Take()), "a.Start a.Update");
    engine.RunFrame();
    EXPECT_EQ(Joined(journal.Take()), "a.Update");
}

TEST(Lifecycle, ActivationCascadesParentFirstAndSkipsInactiveChildren) {
    Journal journal;
    Engine engine(FixedStep());
    GameObject* root = GameObject::Create("Root");
    // Deactivated before anything is added; on an active root the recorder would awake inside
    // AddComponent.
    root->SetActive(false);
    root->AddComponent<HookRecorder>(journal, "root");
    GameObject* child = root->AddChild("Child");
    child->AddComponent<HookRecorder>(journal, "child");
    GameObject* hidden = root->AddChild("Hidden");
    hidden->SetActive(false);
    hidden->AddComponent<HookRecorder>(journal, "hidden");
    EXPECT_TRUE(journal.entries.empty()) << "no hook may run on an inactive tree";

    root->SetActive(true);
    // Each object finishes both of its hooks before its child begins, so a child's Awake finds its
    // parent already enabled.
    EXPECT_EQ(Joined(journal.Take()), "root.Awake root.OnEnable child.Awake child.OnEnable");
    EXPECT_FALSE(hidden->activeInHierarchy());

    root->SetActive(false);
    EXPECT_EQ(Joined(journal.Take()), "root.OnDisable child.OnDisable");
    EXPECT_FALSE(child->activeInHierarchy());
    // The child keeps its own flag while the root is off, which is why it comes back below without
    // a call of its own.
    EXPECT_TRUE(child->activeSelf());

    hidden->SetActive(true); // parent still inactive: nothing yet
    EXPECT_TRUE(journal.entries.empty());
    root->SetActive(true); // Awake only once; hidden awakes now
    EXPECT_EQ(Joined(journal.Take()), "root.OnEnable child.OnEnable hidden.Awake hidden.OnEnable");
}

TEST(Lifecycle, InstantiateRunsHooksOnlyAfterTheBuilderAndNoneForAnInactiveRoot) {
    Journal journal;
    Engine engine(FixedStep());
    bool awakeDuringBuild = false;
    Template popup("Popup", [&](GameObject& root) {
        root.AddComponent<HookRecorder>(journal, "popup");
        root.AddChild("Body")->AddComponent<HookRecorder>(journal, "body");
        // Sampled inside the builder, because the journal read after Instantiate could not tell
        // whether the hooks ran during the build or after it.
        awakeDuringBuild = !journal.entries.empty();
    });
    GameObject* shown = engine::Instantiate(popup, nullptr);
    EXPECT_FALSE(awakeDuringBuild) << "hooks ran before the builder had set the references";
    EXPECT_EQ(Joined(journal.Take()), "popup.Awake popup.OnEnable body.Awake body.OnEnable");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->name(), "Popup");

    Template hiddenPopup("Hidden", [&](GameObject& root) {
        root.SetActive(false);
        root.AddComponent<HookRecorder>(journal, "hidden");
    });
    GameObject* parent = GameObject::Create("Canvas");
    GameObject* hidden = engine::Instantiate(hiddenPopup, parent);
    // The first frame gives both Starts and then both Updates, the second only the Updates; the
    // hidden tree adds nothing to either.
    engine.RunFrames(2);
    EXPECT_EQ(Joined(journal.Take()),
              "popup.Start body.Start popup.Update body.Update popup.Update body.Update")
        << "an inactive template must not wake up";
    EXPECT_EQ(hidden->parent(), parent);
    // Shows that the hooks of the inactive instance were put off, not lost.
    hidden->SetActive(true);
    EXPECT_EQ(Joined(journal.Take()), "hidden.Awake hidden.OnEnable");
}

TEST(Lifecycle, ThrowingBuilderIsLoggedAndLeavesNothingBehind) {
    Journal journal;
    Engine engine(FixedStep());
    engine::LogCapture log;
    GameObject* parent = GameObject::Create("Parent");
    Template broken("Broken", [&](GameObject& root) {
        root.AddComponent<HookRecorder>(journal, "broken");
        throw std::runtime_error("missing reference");
    });
    EXPECT_EQ(engine::Instantiate(broken, parent), nullptr);
    EXPECT_EQ(parent->childCount(), 0u);
    // The recorder was added but never awoke, so dropping the half-built tree must not call its
    // OnDestroy either.
    EXPECT_TRUE(journal.entries.empty());
    EXPECT_TRUE(log.Contains("Exception in template \"Broken\": missing reference"));
}

TEST(Lifecycle, ThrowingUpdateIsLoggedAndTheNextComponentStillUpdates) {
    Journal journal;
    Engine engine(FixedStep());
    engine::LogCapture log;
    GameObject* object = GameObject::Create("Host");
    // Setting the flag after Awake and OnEnable have run is early enough, as only Update reads it.
    // Update writes its entry before it throws, so the failed calls still show in the journal.
    object->AddComponent<HookRecorder>(journal, "first")->throwInUpdate = true;
    object->AddComponent<HookRecorder>(journal, "second");
    engine.RunFrames(2);
    EXPECT_EQ(Joined(journal.Take()), "first.Awake first.OnEnable second.Awake second.OnEnable first.Start "
                                      "second.Start first.Update second.Update first.Update second.Update");
    // One error for each of the two frames: a component that throws stays enabled and is updated
    // again.
    ASSERT_EQ(log.Errors().size(), 2u);
    EXPECT_EQ(log.Errors()[0], "Exception in HookRecorder.Update on \"Host\": update failed");
}

TEST(Lifecycle, DisabledComponentGetsNoUpdateAndComponentsAddedDuringUpdateStartNextFrame) {
    Journal journal;
    Engine engine(FixedStep());
    GameObject* object = GameObject::Create("Host");
    auto* recorder = object->AddComponent<HookRecorder>(journal, "r");
    // Awake and OnEnable already ran inside AddComponent, so this adds an OnDisable, and Start
    // stays pending until the first frame in which the component is enabled.
    recorder->SetEnabled(false);
    engine.RunFrame();
    EXPECT_EQ(Joined(journal.Take()), "r.Awake r.OnEnable r.OnDisable");
    recorder->SetEnabled(true);
    engine.RunFrame();
    EXPECT_EQ(Joined(journal.Take()), "r.OnEnable r.Start r.Update");

    struct Spawner : engine::Component {
        Journal* journal = nullptr;
        bool spawned = false;
        void Update(float) override {
            // Without this flag each frame would add another recorder.
            if (!spawned) {
                spawned = true;
                gameObject()->AddComponent<HookRecorder>(*journal, "late");
            }
        }
    };
    // The pointer is set after the component has awoken, which works because only Update uses it.
    object->AddComponent<Spawner>()->journal = &journal;
    engine.RunFrame();
    // Awake and OnEnable run at once, in the middle of the update step, but Start and the first
    // Update wait for the next frame.
    EXPECT_EQ(Joined(journal.Take()), "r.Update late.Awake late.OnEnable");
    engine.RunFrame();
    // The late Start comes before the Update of the older component, so pending Starts run ahead
    // of the whole update step.
    EXPECT_EQ(Joined(journal.Take()), "late.Start r.Update late.Update");
}

TEST(Lifecycle, ComponentsAndRootsCreatedInsideHooksAndBuildersWakeUpExactlyOnce) {
    Journal journal;
    Engine engine(FixedStep());
    struct Adder : engine::Component {
        Journal* journal = nullptr;
        // The journal comes through the constructor because Awake already needs it inside
        // AddComponent, before a caller could set a field.
        explicit Adder(Journal& j) : journal(&j) {}
        void Awake() override {
            journal->Add("adder.Awake");
            gameObject()->AddComponent<HookRecorder>(*journal, "added");
        }
        void OnEnable() override { journal->Add("adder.OnEnable"); }
    };
    GameObject::Create("Host")->AddComponent<Adder>(journal);
    // The added component goes through both of its hooks inside the Awake of the first, whose own
    // OnEnable follows only then.
    EXPECT_EQ(Joined(journal.Take()), "adder.Awake added.Awake added.OnEnable adder.OnEnable");

    Template spawner("Spawner", [&](GameObject& root) {
        root.AddComponent<HookRecorder>(journal, "spawner");
        // Although this root is not part of the template's tree, its hooks are held back until the
        // builder is done and come after those of the template.
        GameObject::Create("Loose")->AddComponent<HookRecorder>(journal, "loose"); // a root of its own
    });
    engine::Instantiate(spawner, nullptr);
    EXPECT_EQ(Joined(journal.Take()), "spawner.Awake spawner.OnEnable loose.Awake loose.OnEnable");
}
