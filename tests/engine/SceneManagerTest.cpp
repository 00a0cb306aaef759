// SceneManager: single and additive loads, asynchronous operations, unloading, kept objects, lookups.
#include "engine/SceneManager.h"

#include "HookRecorder.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/KeepNewestInstance.h"
#include "engine/LogCapture.h"
#include "engine/Ref.h"
#include "engine/Scene.h"

#include <gtest/gtest.h>

using engine::Engine;
using engine::EngineConfig;
using engine::GameObject;
using engine::LoadSceneMode;
using engine::Ref;
using engine::SceneManager;

namespace {
struct Marker : engine::Component {
    std::string tag;
    explicit Marker(std::string t) : tag(std::move(t)) {}
};

// The order of the tags is part of what the tests check: it is the order in which the lookup walks
// scenes and hierarchies. Markers on inactive objects are left out.
std::vector<std::string> MarkerTags() {
    std::vector<std::string> tags;
    for (Marker* marker : engine::FindObjectsOfType<Marker>()) {
        tags.push_back(marker->tag);
    }
    return tags;
}

// One instance at a time across scene loads, the newest winning (a connection handler).
struct Singleton : engine::Component {
    // The work is done in Awake, so each new instance settles the matter as soon as it wakes,
    // during the load that built it.
    void Awake() override { engine::KeepNewestInstance(*this); }
};

// The scene builders are registered in the constructor body, when the engine already exists. They
// capture the fixture and run anew on every load, so a test can change keepHandler between two
// loads and get a different scene from the same name.
class Scenes : public ::testing::Test {
protected:
    Scenes() : engine(Config()) {
        SceneManager::Register("LobbyScene", [this] {
            GameObject* root = GameObject::Create("Lobby");
            root->AddComponent<HookRecorder>(journal, "lobby");
            root->AddComponent<Marker>("lobby");
            GameObject* handler = GameObject::Create("Handler");
            handler->AddComponent<Marker>("handler");
            // The handler lives on across frames, and with quietFrames the expected journals need
            // not list a Start or Update for it.
            handler->AddComponent<HookRecorder>(journal, "handler")->quietFrames = true;
            // This runs while the scene is still being built, before the handler has woken up, so
            // it also covers moving an object out of a half-built scene.
            if (keepHandler) {
                engine::DontDestroyOnLoad(handler);
            }
        });
        SceneManager::Register("GameScene", [this] {
            // The recorder and the marker sit on separate root objects, so hook order and lookup
            // order are observed independently.
            GameObject::Create("Game")->AddComponent<HookRecorder>(journal, "game");
            GameObject::Create("GameMarker")->AddComponent<Marker>("game");
        });
    }
    static EngineConfig Config() {
        EngineConfig config;
        config.fixedStep = 0.1;
        return config;
    }
    Journal journal; // before the engine: its teardown still calls the recorders
    Engine engine;
    bool keepHandler = true;
};
} // namespace

TEST_F(Scenes, SingleLoadReplacesEverythingButKeptObjects) {
    SceneManager::LoadScene("LobbyScene");
    EXPECT_EQ(Joined(journal.Take()), "lobby.Awake lobby.OnEnable handler.Awake handler.OnEnable")
        << "outside a frame it loads at once, and an object kept while building still wakes up";
    EXPECT_EQ(MarkerTags(), (std::vector<std::string>{"handler", "lobby"})) << "kept scene first";
    // The kept scene is searched first, so the first marker found is the handler's. A Ref is held
    // because it can still be asked whether the object is alive after the next load.
    Ref<GameObject> handler(engine::FindObjectOfType<Marker>()->gameObject());
    EXPECT_EQ(handler->scene(), SceneManager::KeptScene());

    // The second load leaves its new handler in the ordinary scene. Two handlers then exist: the
    // kept one, listed first, and the new one, listed after "lobby".
    keepHandler = false;
    SceneManager::LoadScene("LobbyScene");
    EXPECT_EQ(Joined(journal.Take()),
              "lobby.OnDisable lobby.OnDestroy lobby.Awake lobby.OnEnable handler.Awake handler.OnEnable")
        << "the kept handler is neither disabled nor destroyed";
    EXPECT_TRUE(handler.Alive());
    EXPECT_EQ(MarkerTags(), (std::vector<std::string>{"handler", "lobby", "handler"}));
    // The kept scene is not counted among the loaded ones, though it holds an object.
    EXPECT_EQ(SceneManager::LoadedScenes().size(), 1u);
}

TEST_F(Scenes, KeepNewestInstanceLeavesTheNewestOneKeptAcrossLoads) {
    SceneManager::Register("WithSingleton", [] { GameObject::Create("Single")->AddComponent<Singleton>(); });
    SceneManager::LoadScene("WithSingleton");
    Ref<Singleton> first(engine::FindObjectOfType<Singleton>());
    ASSERT_TRUE(first.Alive());
    EXPECT_EQ(first->gameObject()->scene(), SceneManager::KeptScene());

    SceneManager::LoadScene("WithSingleton"); // the old one survives the load, then the new one ends it
    // The check waits for a frame, so it holds whether the older instance goes at once or at the
    // end of the frame.
    engine.RunFrame();
    EXPECT_FALSE(first.Alive());
    const std::vector<Singleton*> all = engine::FindObjectsOfType<Singleton>();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->gameObject()->scene(), SceneManager::KeptScene());
    // This scene has no singleton of its own, so the one found afterwards can only have come
    // through the load.
    SceneManager::LoadScene("GameScene");
    EXPECT_EQ(engine::FindObjectsOfType<Singleton>().size(), 1u);
}

TEST_F(Scenes, AdditiveAsyncLoadAndUnloadCompleteOnALaterFrame) {
    SceneManager::LoadScene("LobbyScene");
    // Taking the journal also empties it, so later expectations start from this point.
    journal.Take();
    // The call only queues the load. Until a frame runs, the operation is not done and the scene
    // can't be found by name.
    auto load = SceneManager::LoadSceneAsync("GameScene", LoadSceneMode::Additive);
    int completions = 0;
    // The listener counts calls as well as checking the state, so a completion reported twice
    // would fail the test. It captures a local by reference, and the frame that fires it runs
    // within that local's lifetime.
    load->completed.AddListener([&](engine::AsyncOperation& op) {
        ++completions;
        EXPECT_TRUE(op.isDone());
    });
    EXPECT_FALSE(load->isDone());
    EXPECT_EQ(SceneManager::GetSceneByName("GameScene"), nullptr);
    engine.RunFrame();
    EXPECT_TRUE(load->isDone());
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(MarkerTags(), (std::vector<std::string>{"handler", "lobby", "game"}));
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "LobbyScene") << "additive keeps the active scene";

    auto unload = SceneManager::UnloadSceneAsync("LobbyScene");
    EXPECT_FALSE(unload->isDone());
    // This drops what the loading frame wrote, leaving only the unloading frame to compare.
    journal.Take();
    engine.RunFrame();
    EXPECT_TRUE(unload->isDone());
    // The game scene arrived at the end of the previous frame, so its Start falls in this one,
    // ahead of all updates. The lobby still gets its Update, since the unload waits for the
    // frame's end.
    EXPECT_EQ(Joined(journal.Take()), "game.Start lobby.Update game.Update lobby.OnDisable lobby.OnDestroy");
    EXPECT_EQ(MarkerTags(), (std::vector<std::string>{"handler", "game"}));
    // The active scene was the one unloaded, so the role passes to the scene that remains.
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "GameScene");
}

TEST_F(Scenes, LoadRequestedDuringAFrameHappensAtItsEndAndUnknownNamesAreReported) {
    struct Loader : engine::Component {
        void Update(float) override {
            if (!done) {
                // The flag is set before the request, so the load is asked for once even if Update
                // should run again.
                done = true;
                SceneManager::LoadScene("GameScene");
            }
        }
        bool done = false;
    };
    SceneManager::LoadScene("LobbyScene");
    GameObject::Create("Loader")->AddComponent<Loader>();
    journal.Take();
    engine.RunFrame();
    // The new scene wakes in this frame but has no Start or Update yet, because it is built after
    // the updates are over.
    EXPECT_EQ(Joined(journal.Take()),
              "lobby.Start lobby.Update lobby.OnDisable lobby.OnDestroy game.Awake game.OnEnable");
    EXPECT_EQ(MarkerTags(), (std::vector<std::string>{"handler", "game"}));

    engine::LogCapture log;
    SceneManager::LoadScene("NoSuchScene");
    // An unknown name still yields an operation, already done and carrying an error, so a caller
    // need not wait for a frame. Each of the two failed calls logs one error, and the loaded
    // scenes stay as they were.
    auto op = SceneManager::UnloadSceneAsync("NoSuchScene");
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(op->error().empty());
    EXPECT_EQ(log.Errors().size(), 2u);
    EXPECT_EQ(MarkerTags(), (std::vector<std::string>{"handler", "game"}));
}

TEST_F(Scenes, LoadAskedForByAnAwakeDuringALoadWaitsForTheNextFrame) {
    struct Booter : engine::Component {
        void Awake() override { SceneManager::LoadScene("GameScene"); } // would free itself mid-Awake
    };
    SceneManager::Register("Boot", [] { GameObject::Create("Boot")->AddComponent<Booter>(); });
    // The outer load runs at once, outside a frame, but the request made by Awake inside it does
    // not. So "Boot" is active first, and the journal is empty because nothing from the game scene
    // has been built.
    SceneManager::LoadScene("Boot");
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Boot");
    EXPECT_TRUE(journal.entries.empty());
    engine.RunFrame();
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "GameScene");
    EXPECT_EQ(Joined(journal.Take()), "game.Awake game.OnEnable");
}

TEST(Lookup, FindObjectsOfTypeSkipsInactiveAndFollowsHierarchyOrder) {
    EngineConfig config;
    Engine engine(config);
    GameObject* a = GameObject::Create("A");
    a->AddComponent<Marker>("a");
    GameObject* a1 = a->AddChild("A1");
    a1->AddComponent<Marker>("a1");
    a1->AddChild("A1x")->AddComponent<Marker>("a1x");
    GameObject* a2 = a->AddChild("A2");
    a2->AddComponent<Marker>("a2");
    GameObject::Create("B")->AddComponent<Marker>("b");
    a2->SetActive(false);
    EXPECT_EQ(MarkerTags(), (std::vector<std::string>{"a", "a1", "a1x", "b"}));
    // The search includes the object itself: a, a1 and a1x make 3, and asking for inactive ones
    // adds a2.
    EXPECT_EQ(a->GetComponentsInChildren<Marker>().size(), 3u);
    EXPECT_EQ(a->GetComponentsInChildren<Marker>(true).size(), 4u);
    EXPECT_EQ(a->GetComponentInChildren<Marker>()->tag, "a");
    // The inactive rule also applies to the object the search starts from, so a2 doesn't find its
    // own marker without the flag.
    EXPECT_EQ(a2->GetComponentInChildren<Marker>(), nullptr);
    EXPECT_EQ(a2->GetComponentInChildren<Marker>(true)->tag, "a2");
    // The path starts below the object it is called on, with a slash between levels. A missing
    // step gives null.
    EXPECT_EQ(a->Find("A1/A1x")->GetComponent<Marker>()->tag, "a1x");
    EXPECT_EQ(a->Find("A1/Nope"), nullptr);
    // The object joins the end of the root list, behind B, so its tag moves from inside A's
    // subtree to last place.
    a2->SetParent(nullptr); // reparenting to root: order follows
    a2->SetActive(true);
    EXPECT_EQ(MarkerTags(), (std::vector<std::string>{"a", "a1", "a1x", "b", "a2"}));
}
