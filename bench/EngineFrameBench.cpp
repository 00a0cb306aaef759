// Cost of one engine frame per object: 1,000 objects, each with a component that updates and runs one
// timed sequence that waits a frame at a time. Prints nanoseconds per object per frame (goal: under 50).

// This file replaces operator new/delete with malloc/free to count allocations; g++ cannot see that
// the pairs match where it inlines them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include "engine/Component.h"
#include "engine/Coroutine.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>

// Counts heap allocations, to show that a steady frame allocates nothing.
namespace {
std::atomic<long> gAllocations{0};
}
void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr int ObjectCount = 1000;

class Worker : public engine::Component {
public:
    float elapsed = 0.0f;
    int steps = 0;

    engine::Coroutine Pulse() {
        for (;;) {
            co_await engine::NextFrame{};
            ++steps;
        }
    }

protected:
    void Start() override { StartCoroutine(Pulse()); }
    void Update(float dt) override { elapsed += dt; }
};

// A component with no Update of its own: after its first frame it must cost nothing.
class Passive : public engine::Component {};

void Populate(bool withPassive) {
    for (int i = 0; i < ObjectCount; ++i) {
        engine::GameObject* object = engine::GameObject::Create("Worker");
        object->AddComponent<Worker>();
        if (withPassive) {
            object->AddComponent<Passive>();
        }
    }
}

void BM_EngineFrame(benchmark::State& state) {
    engine::EngineConfig config;
    config.fixedStep = 1.0 / 60.0;
    engine::Engine engine(config);
    Populate(state.range(0) != 0);
    engine.RunFrames(2); // Start, first resumes, passive components leave the update list
    for (auto _ : state) {
        engine.RunFrame();
    }
    state.counters["ns_per_object"] = benchmark::Counter(
        ObjectCount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EngineFrame)->Arg(0)->Arg(1)->ArgName("passive");

// The plain figure, measured over many frames after a warm-up.
void PrintFigure() {
    engine::EngineConfig config;
    config.fixedStep = 1.0 / 60.0;
    engine::Engine engine(config);
    Populate(false);
    engine.RunFrames(100);
    constexpr int Frames = 5000;
    const long allocationsBefore = gAllocations.load();
    const auto begin = std::chrono::steady_clock::now();
    engine.RunFrames(Frames);
    const auto end = std::chrono::steady_clock::now();
    const long allocations = gAllocations.load() - allocationsBefore;
    const double ns = std::chrono::duration<double, std::nano>(end - begin).count();
    std::printf("engine frame: %.1f ns per object per frame (%d objects, Update + one running sequence each, "
                "%d frames; goal < 50 ns)\n",
                ns / Frames / ObjectCount, ObjectCount, Frames);
    std::printf("engine frame: %.2f heap allocations per frame\n", static_cast<double>(allocations) / Frames);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintFigure();
    return 0;
}
