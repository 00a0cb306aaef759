// Cost of one engine frame per object: 1,000 objects, each with a component that updates and runs one
// timed sequence that waits a frame at a time. Prints nanoseconds per object per frame (goal: under 50).
// And the real game scene (the city map in a decision phase, three players, on the headless backend
// with its rendering) fed by a scripted room: milliseconds per frame against a 60 Hz frame's budget.

// This file replaces operator new/delete with malloc/free to count allocations; g++ cannot see that
// the pairs match where it inlines them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include "engine/Component.h"
#include "engine/Coroutine.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"

#include <benchmark/benchmark.h>

#ifdef KORVADEL_BENCH_GAME_SCENE
#include "ScriptedRoom.h"
#include "engine/SceneManager.h"
#include "game/match/GameController.h"
#include "game/protocol/SceneController.h"
#include "game/scenes/GameAssets.h"
#include "game/scenes/GameScene.h"
#include "platform/Backend.h"
#endif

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

#ifdef KORVADEL_BENCH_GAME_SCENE
// The game scene as a player sees it in turn 2's decision phase: every place, badge, the turn number
// and the running phase timer, the opponents' and local cards, bound to three players.
struct GameSceneRun {
    std::unique_ptr<platform::Backend> backend = platform::CreateHeadlessBackend(1.0 / 60.0);
    std::unique_ptr<engine::Engine> engine;
    Korvadel::GameAssets assets;
    Korvadel::Testing::ScriptedRoom room;

    GameSceneRun() {
        engine::EngineConfig config;
        config.backend = backend.get();
        config.fixedStep = 1.0 / 60.0;
        config.seed = 1;
        engine = std::make_unique<engine::Engine>(config);
        auto& parameters = assets.roomReference.ServerGameConfig.gameParameters;
        parameters.decisionTimeout = 15000;
        parameters.actionTimeout = 20000;
        assets.roomReference.room = &room;
        room.AddPlayer({.id = "p1",
                        .name = "Ana",
                        .clientId = room.ClientId(),
                        .money = 1000,
                        .gas = 7,
                        .lastPlace = "SPECIALIST"});
        room.AddPlayer(
            {.id = "bot-1", .name = "Pippa", .clientId = "b1", .money = 1000, .gas = 8, .isBot = true});
        room.AddPlayer(
            {.id = "bot-2", .name = "Baxter", .clientId = "b2", .money = 1000, .gas = 8, .isBot = true});
        room.Patch([&] {
            room.Set("matchState.turnNumber", 1);
            room.Set("matchState.turnState", "LOADING");
        });
        // As in a match, a scene controller keeps the game scene where it is (without one, the scene
        // hands over to the lobby); its lobby is not part of what is measured.
        engine::GameObject* persistent = engine::GameObject::Create("Persistent");
        engine::DontDestroyOnLoad(persistent);
        persistent->AddComponent<Korvadel::Scripts::Networking::SceneController>()->RoomRef =
            &assets.roomReference;
        engine::SceneManager::Register("GameScene", [this] { Korvadel::BuildGameScene(assets); });
        engine::SceneManager::LoadScene("GameScene");
        engine->RunFrames(2);
        auto* controller = engine::FindObjectOfType<Korvadel::GameController>();
        if (controller == nullptr) {
            std::fprintf(stderr, "the game scene did not load\n");
            std::abort();
        }
        controller->onGameStateLoading();
        room.Patch([&] {
            room.Set("matchState.turnNumber", 2);
            room.Set("matchState.turnState", "DECISION");
        });
        engine->RunFrames(300); // the turn change's popup comes and goes
    }
    ~GameSceneRun() { engine.reset(); }
};

void BM_GameSceneFrame(benchmark::State& state) {
    GameSceneRun run;
    for (auto _ : state) {
        run.engine->RunFrame();
    }
}
BENCHMARK(BM_GameSceneFrame)->Unit(benchmark::kMillisecond);

void PrintGameSceneFigure() {
    GameSceneRun run;
    constexpr int Frames = 600;
    const auto begin = std::chrono::steady_clock::now();
    run.engine->RunFrames(Frames);
    const auto end = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(end - begin).count() / Frames;
    std::printf("game scene frame: %.3f ms per frame, the map in a decision phase with 3 players, headless "
                "rendering included (%d frames; budget 16.7 ms at 60 Hz)\n",
                ms, Frames);
}
#endif

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintFigure();
#ifdef KORVADEL_BENCH_GAME_SCENE
    PrintGameSceneFigure();
#endif
    return 0;
}
