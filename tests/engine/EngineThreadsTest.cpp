// Several engines in one process: each thread has its own current engine, a frame makes its engine the
// current one, and an engine that goes never leaves a dead one current.
#include "engine/Engine.h"
#include "engine/Random.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

TEST(EngineThreads, EachThreadSeesItsOwnEngineWhileBothRunFrames) {
    constexpr int Threads = 4;
    std::atomic<int> mismatches{0};
    std::vector<std::vector<int>> draws(Threads);
    std::vector<std::thread> threads;
    threads.reserve(Threads);
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            engine::EngineConfig config;
            config.fixedStep = 0.1;
            config.seed = 42; // the same seed on every thread: the same numbers, untouched by the others
            engine::Engine engine(config);
            for (int i = 0; i < 2000; ++i) {
                engine.RunFrame();
                if (engine::Engine::Current() != &engine) {
                    ++mismatches;
                }
                draws[t].push_back(engine::Random::Range(0, 1000000));
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(mismatches.load(), 0);
    for (int t = 1; t < Threads; ++t) {
        EXPECT_EQ(draws[t], draws[0]);
    }
    EXPECT_EQ(engine::Engine::Current(), nullptr); // none was ever current on this thread
}

TEST(EngineThreads, EnginesEndedOutOfOrderLeaveNoDeadEngineCurrent) {
    auto first = std::make_unique<engine::Engine>();
    auto second = std::make_unique<engine::Engine>();
    EXPECT_EQ(engine::Engine::Current(), second.get());
    first->RunFrame();
    EXPECT_EQ(engine::Engine::Current(), first.get());
    first.reset(); // the current one goes: the other is still alive but was not current, so none is
    EXPECT_EQ(engine::Engine::Current(), nullptr);
    second->MakeCurrent();
    auto third = std::make_unique<engine::Engine>(); // made while the second is current
    second.reset();
    EXPECT_EQ(engine::Engine::Current(), third.get());
    third.reset(); // it came after the second, which is gone: nothing is current now
    EXPECT_EQ(engine::Engine::Current(), nullptr);
}
