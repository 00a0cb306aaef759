// Lifecycle under a long random mix of creation, activation, enabling, reparenting, destruction, scene
// loads and sequences, some of them started from inside hooks: the hook order rules must hold throughout.
#include "engine/Engine.h"

#include "engine/GameObject.h"
#include "engine/LogCapture.h"
#include "engine/Ref.h"
#include "engine/SceneManager.h"
#include "engine/Template.h"

#include <gtest/gtest.h>

#include <random>

using engine::GameObject;
using engine::Ref;

namespace {

// Applies 4000 random operations to a live engine and fails when a component sees its hooks in a
// forbidden order. Checked components track their own state and act at random from inside hooks;
// what they find wrong goes into the violations list, which the test reads after each step and
// once more after the engine is gone. Test and hooks draw from one generator with a fixed seed, so
// an extra draw anywhere changes everything after it. The World must outlive the engine, because
// hooks run during teardown still use it.
struct World {
    std::mt19937 random{20261223};
    std::vector<std::string> violations;
    std::vector<Ref<GameObject>> objects;
    // Gives 0 to n - 1, so n must be at least 1.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
    bool Chance(int percent) { return Pick(100) < percent; }
    // Entries of destroyed objects stay in the list and yield null. After eight misses this gives
    // up, so it can return null while live objects remain, and callers must allow for that.
    GameObject* AnyObject() {
        for (int tries = 0; tries < 8 && !objects.empty(); ++tries) {
            if (GameObject* object =
                    objects[static_cast<std::size_t>(Pick(static_cast<int>(objects.size())))].Get()) {
                return object;
            }
        }
        return nullptr;
    }
};

// Checks the order of its own hooks and sometimes acts from inside them.
class Checked : public engine::Component {
public:
    explicit Checked(World& world) : _world(world) {}

    // Never finishes by itself, so the engine has to stop it when the object is deactivated or
    // destroyed. A component that is merely disabled is not counted as a violation here.
    engine::Coroutine Pulse() {
        for (;;) {
            co_await engine::NextFrame{};
            Expect(gameObject()->activeInHierarchy(), "sequence resumed on an inactive object");
            Expect(!_destroyed, "sequence resumed after OnDestroy");
        }
    }

protected:
    void Awake() override {
        Expect(!_awoken && !_destroyed, "Awake twice or after OnDestroy");
        Expect(gameObject()->activeInHierarchy(), "Awake on an inactive object");
        _awoken = true;
        if (_world.Chance(10)) {
            // The new component may do the same in its own Awake; at 10 percent each time such a
            // chain soon ends.
            gameObject()->AddComponent<Checked>(_world); // re-entrant activation
        }
    }
    void OnEnable() override {
        Expect(_awoken && !_enabled && !_destroyed, "OnEnable out of order");
        Expect(isActiveAndEnabled(), "OnEnable while not active and enabled");
        // Set before the random actions below, so that any hook they bring about on this component
        // finds the right state.
        _enabled = true;
        if (_world.Chance(30)) {
            StartCoroutine(Pulse());
        }
        if (_world.Chance(5)) {
            engine::Destroy(gameObject());
        }
    }
    void Start() override {
        Expect(_awoken && _enabled && !_started && !_destroyed, "Start out of order");
        _started = true;
    }
    void Update(float) override {
        Expect(_started && _enabled && isActiveAndEnabled() && !_destroyed, "Update out of order");
        if (_world.Chance(3)) {
            // Components on this object that have not yet updated in this frame must now be
            // skipped; their own check in Update notices if they are not.
            gameObject()->SetActive(false); // deactivating itself in the middle of the update step
        } else if (_world.Chance(3)) {
            if (GameObject* other = _world.AnyObject()) {
                other->SetActive(!other->activeSelf());
            }
        }
    }
    void OnDisable() override {
        Expect(_enabled && !_destroyed, "OnDisable without OnEnable");
        _enabled = false;
    }
    void OnDestroy() override {
        // A component that never awoke must get no OnDestroy, and one that is enabled must get
        // OnDisable first.
        Expect(_awoken && !_enabled && !_destroyed, "OnDestroy out of order (must follow OnDisable)");
        _destroyed = true;
        if (_world.Chance(20)) {
            // Adds a child to an object already being destroyed. The child is not listed in the
            // World, yet its hooks are held to the same rules.
            gameObject()->AddChild("Orphan")->AddComponent<Checked>(_world);
        }
    }

private:
    // Records instead of throwing, since an exception from a hook would only be logged and the run
    // would go on.
    void Expect(bool ok, const char* what) {
        if (!ok) {
            _world.violations.push_back(what);
        }
    }
    World& _world;
    // Only _enabled goes back to false; the other three stay set, which is how a repeated Awake,
    // Start or OnDestroy is caught.
    bool _awoken = false, _enabled = false, _started = false, _destroyed = false;
};

} // namespace

TEST(LifecycleStress, HookOrderHoldsThroughARandomMixOfOperations) {
    World world;
    engine::EngineConfig config;
    config.fixedStep = 0.05;
    engine::LogCapture log; // refused reparenting and stopped sequences log errors; expected here
    {
        // The inner block ends the engine before the last check, while world and log still exist
        // to receive what teardown produces.
        engine::Engine engine(config);
        engine::SceneManager::Register("Level", [&] {
            for (int i = 0; i < 3; ++i) {
                GameObject* root = GameObject::Create("LevelRoot");
                root->AddComponent<Checked>(world);
                world.objects.emplace_back(root);
                if (world.Chance(30)) {
                    engine::DontDestroyOnLoad(root);
                }
            }
        });
        const engine::Template popup("Popup", [&](GameObject& root) {
            root.SetActive(world.Chance(50));
            root.AddComponent<Checked>(world);
            root.AddChild("Body")->AddComponent<Checked>(world);
            // Lists the body here, while the root is listed by the caller of Instantiate, so later
            // steps can hit either one separately.
            world.objects.emplace_back(root.GetChild(0));
        });
        for (int step = 0; step < 4000; ++step) {
            GameObject* target = world.AnyObject();
            switch (world.Pick(10)) {
            case 0:
            case 1: {
                GameObject* object = GameObject::Create("Node", world.Chance(70) ? target : nullptr);
                // Comes before the components are added, so that those of an inactive node must
                // wait for a later activation to awake.
                object->SetActive(world.Chance(80));
                for (int c = world.Pick(3); c > 0; --c) {
                    // OnEnable may destroy this very object, so the loop and the line after it
                    // rely on Destroy leaving it usable for now.
                    object->AddComponent<Checked>(world);
                }
                world.objects.emplace_back(object);
                break;
            }
            case 2:
                if (target != nullptr) {
                    target->SetActive(!target->activeSelf());
                }
                break;
            case 3:
                if (target != nullptr && target->componentCount() > 0) {
                    engine::Component* component = target->GetComponentAt(
                        static_cast<std::size_t>(world.Pick(static_cast<int>(target->componentCount()))));
                    component->SetEnabled(!component->enabled());
                }
                break;
            case 4:
                if (target != nullptr) {
                    // The delay of 0.2 s is four frames of 0.05 s, so other steps can still change
                    // the object while it waits.
                    engine::Destroy(target, world.Chance(50) ? 0.0f : 0.2f);
                }
                break;
            case 5:
                if (target != nullptr) {
                    // The new parent may be the target itself or one of its descendants, which the
                    // engine has to refuse.
                    target->SetParent(world.Chance(20) ? nullptr : world.AnyObject());
                }
                break;
            case 6:
                world.objects.emplace_back(engine::Instantiate(popup, world.Chance(50) ? target : nullptr));
                break;
            case 7:
                if (world.Chance(5)) {
                    engine::SceneManager::LoadSceneAsync("Level", world.Chance(50)
                                                                      ? engine::LoadSceneMode::Single
                                                                      : engine::LoadSceneMode::Additive);
                }
                break;
            default:
                // Two picks in ten land here, so about 800 of the 4000 steps run a frame and
                // several operations pile up between frames.
                engine.RunFrame();
                break;
            }
            // Checking after each step ties a violation to the operation that caused it. front()
            // is evaluated only on failure, when the list is not empty.
            ASSERT_TRUE(world.violations.empty()) << world.violations.front() << " at step " << step;
        }
    } // the engine's teardown must keep the order too
    EXPECT_TRUE(world.violations.empty()) << world.violations.front();
}
