// ParticleSystem: bursts and rates, lifetimes, Stop, non-looping duration, children, and the same run
// every time under the fixed clock.
#include "engine/ParticleSystem.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"

#include <gtest/gtest.h>

#include <vector>

using engine::Engine;
using engine::GameObject;
using engine::ParticleSystem;

namespace {

// Steps particle systems in frames of 0.1 s and checks how many particles exist at known moments,
// so the expected numbers can be worked out by hand. MakeSystem gives each system the same
// settings, which a test may then change. Each test runs one frame before Play, and particle ages
// are counted from Play onwards.
engine::EngineConfig FixedStep() {
    engine::EngineConfig config;
    config.fixedStep = 0.1;
    return config;
}

ParticleSystem* MakeSystem(GameObject* parent, const char* name) {
    GameObject* object = parent != nullptr ? parent->AddChild(name) : GameObject::Create(name);
    auto* system = object->AddComponent<ParticleSystem>();
    // A rate of 10 per second is one particle per frame. The lifetime of 0.45 s ends between the
    // fourth and fifth frame, so rounding in the summed time cannot shift a death to another
    // frame.
    system->burst = 5;
    system->rate = 10.0f;
    system->lifetime = 0.45f;
    system->duration = 1.0f;
    return system;
}

TEST(ParticleSystem, EmitsBurstAndRateParticlesThatDieAndStopsAfterItsDuration) {
    Engine engine(FixedStep());
    ParticleSystem* system = MakeSystem(nullptr, "Sparks");
    engine.RunFrame(); // starts updating
    system->Play();
    // The burst appears inside Play itself, before any frame has run.
    EXPECT_EQ(system->particleCount(), 5u);
    engine.RunFrames(2); // 0.2 s: two more from the rate
    EXPECT_EQ(system->particleCount(), 7u);
    EXPECT_NE(system->particles()[0].position.x, 0.0f);
    engine.RunFrames(3); // 0.5 s: the burst has died (0.45 s), five of the rate are alive or dying
    // The rate gave one particle at each of 0.1 to 0.5 s; the oldest is 0.4 s old and still alive.
    EXPECT_EQ(system->particleCount(), 5u);
    engine.RunFrames(5); // 1.0 s: emission ends
    EXPECT_FALSE(system->isPlaying());
    // Playing means still emitting; the system stays alive until its last particle has died.
    EXPECT_TRUE(system->isAlive());
    // Another 0.5 s is longer than the lifetime, so even the last particle is gone.
    engine.RunFrames(5);
    EXPECT_EQ(system->particleCount(), 0u);
    EXPECT_FALSE(system->isAlive());
}

TEST(ParticleSystem, PlayAndStopReachTheChildrenAndStopLetsParticlesFinish) {
    Engine engine(FixedStep());
    ParticleSystem* group = MakeSystem(nullptr, "Group");
    ParticleSystem* child = MakeSystem(group->gameObject(), "Child");
    ParticleSystem* grandchild = MakeSystem(child->gameObject(), "Grandchild");
    group->burst = 0;
    engine.RunFrame();
    group->Play();
    EXPECT_TRUE(child->isPlaying());
    EXPECT_TRUE(grandchild->isPlaying());
    child->Play(false); // already emitting: no second burst
    // A second burst would make this 10.
    EXPECT_EQ(child->particleCount(), 5u);
    EXPECT_EQ(grandchild->particleCount(), 5u);
    engine.RunFrame();
    group->Stop();
    EXPECT_FALSE(grandchild->isPlaying());
    const std::size_t alive = child->particleCount();
    // Only 0.2 s after Play, so particles left to finish must still be there.
    engine.RunFrame();
    EXPECT_LE(child->particleCount(), alive); // no new ones
    EXPECT_GT(child->particleCount(), 0u);
    // The second argument removes the living particles at once, without waiting for a frame.
    group->Stop(true, true);
    EXPECT_EQ(child->particleCount(), 0u);
}

TEST(ParticleSystem, TheSameRunGivesTheSameParticles) {
    auto run = [] {
        // Each run has an engine of its own, so a difference would mean that state leaks from one
        // run into the next.
        Engine engine(FixedStep());
        ParticleSystem* system = MakeSystem(nullptr, "Sparks");
        system->gravity = 100.0f;
        system->looping = true;
        engine.RunFrame();
        system->Play();
        engine.RunFrames(7);
        std::vector<float> positions;
        for (const auto& particle : system->particles()) {
            positions.push_back(particle.position.x);
            positions.push_back(particle.position.y);
        }
        return positions;
    };
    const std::vector<float> first = run();
    // Two empty lists would also compare equal, so the first must hold something.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, run());
}

} // namespace
