// Cost of one engine frame per object: 1,000 objects, each with a component that updates and runs one
// timed sequence that waits a frame at a time. Prints nanoseconds per object per frame (goal: under 50).
// And the real game scene (the city map in a decision phase, three players, on the headless backend
// with its rendering) fed by a scripted room: milliseconds per frame against a 60 Hz frame's budget.

#include "AllocationCounter.h"
#include "engine/Component.h"
#include "engine/Coroutine.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"

#include <benchmark/benchmark.h>

#ifdef KORVADEL_BENCH_GAME_SCENE
#include "ScriptedRoom.h"
#include "engine/Button.h"
#include "engine/SceneManager.h"
#include "engine/TweenRunner.h"
#include "game/destinations/LocationButton.h"
#include "game/match/GameController.h"
#include "game/players/FigurePose.h"
#include "game/protocol/SceneController.h"
#include "game/scenes/GameAssets.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/WidgetNames.h"
#include "platform/HeadlessBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>
#endif

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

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
    const std::int64_t allocationsBefore = bench::Allocations();
    const auto begin = std::chrono::steady_clock::now();
    engine.RunFrames(Frames);
    const auto end = std::chrono::steady_clock::now();
    const std::int64_t allocations = bench::Allocations() - allocationsBefore;
    const double ns = std::chrono::duration<double, std::nano>(end - begin).count();
    std::printf("engine frame: %.1f ns per object per frame (%d objects, Update + one running sequence each, "
                "%d frames; goal < 50 ns)\n",
                ns / Frames / ObjectCount, ObjectCount, Frames);
    std::printf("engine frame: %.2f heap allocations per frame\n", static_cast<double>(allocations) / Frames);
}

#ifdef KORVADEL_BENCH_GAME_SCENE
// The game scene as a player sees it in turn 2's decision phase: every place, badge, the turn number
// and the running phase timer, the opponents' and local cards, bound to three players; the bots have
// chosen (their figures run), the settings popup is open, and a refusal message rises over and over.
struct GameSceneRun {
    std::unique_ptr<platform::HeadlessBackend> backend =
        std::make_unique<platform::HeadlessBackend>(1.0 / 60.0);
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
        // As in a match, a scene controller keeps the game scene where it is (without one, the scene
        // hands over to the lobby); its lobby is not part of what is measured.
        engine::GameObject* persistent = engine::GameObject::Create("Persistent");
        engine::DontDestroyOnLoad(persistent);
        persistent->AddComponent<Korvadel::Scripts::Networking::SceneController>()->RoomRef =
            &assets.roomReference;
        engine::SceneManager::Register("GameScene", [this] { Korvadel::BuildGameScene(assets); });
        engine::SceneManager::LoadScene("GameScene");
        engine->RunFrames(60);
        // Every seat is taken: the match loads and starts.
        assets.enterLoadingState.Raise();
        assets.enterPlayingState.Raise();
        engine->RunFrames(90);
        room.Patch([&] {
            room.Set("matchState.turnNumber", 2);
            room.Set("matchState.turnState", "DECISION");
        });
        engine->RunFrames(300); // the turn change's popup comes and goes; the bots choose and run
        // The player opens the settings.
        for (engine::Button* button : engine::FindObjectsOfType<engine::Button>()) {
            if (button->gameObject()->name() == Korvadel::WidgetNames::SettingsButton) {
                button->onClick.Invoke();
            }
        }
        engine->RunFrames(2);
        for (auto* button : engine::FindObjectsOfType<Korvadel::LocationButton>()) {
            if (button->notEnoighGasFeedback != nullptr) {
                refused = button;
                break;
            }
        }
    }
    ~GameSceneRun() { engine.reset(); }

    // A frame as the player taps a place again and again behind the popup: the refusal message rises
    // and fades (two tweens), and starts over as soon as it is gone.
    void RunFrame() {
        if (refused != nullptr) {
            refused->NoGasFeedback();
        }
        engine->RunFrame();
    }
    Korvadel::LocationButton* refused = nullptr;

    int RunningFigures() const {
        int running = 0;
        for (auto* pose : engine::FindObjectsOfType<Korvadel::FigurePose>()) {
            running += pose->pose() == Korvadel::FigurePose::Pose::Running ? 1 : 0;
        }
        return running;
    }
    static bool SettingsOpen() {
        bool open = false;
        engine::detail::ForEachActiveObject([&](engine::GameObject& object) {
            open = open || object.name() == Korvadel::WidgetNames::SettingsPopup;
        });
        return open;
    }
};

void BM_GameSceneFrame(benchmark::State& state) {
    GameSceneRun run;
    run.backend->SetRasterEnabled(state.range(0) != 0);
    for (auto _ : state) {
        run.RunFrame();
    }
}
BENCHMARK(BM_GameSceneFrame)->Arg(0)->Arg(1)->ArgName("raster")->Unit(benchmark::kMillisecond);

engine::FrameStageTimes Minus(const engine::FrameStageTimes& a, const engine::FrameStageTimes& b) {
    engine::FrameStageTimes d;
    d.input = a.input - b.input;
    d.update = a.update - b.update;
    d.sequences = a.sequences - b.sequences;
    d.tweens = a.tweens - b.tweens;
    d.endOfFrame = a.endOfFrame - b.endOfFrame;
    d.render = a.render - b.render;
    d.frames = a.frames - b.frames;
    return d;
}
void Add(engine::FrameStageTimes& total, const engine::FrameStageTimes& part) {
    total.input += part.input;
    total.update += part.update;
    total.sequences += part.sequences;
    total.tweens += part.tweens;
    total.endOfFrame += part.endOfFrame;
    total.render += part.render;
    total.frames += part.frames;
}
double Sum(const engine::FrameStageTimes& t) {
    return t.input + t.update + t.sequences + t.tweens + t.endOfFrame + t.render;
}

// What SDL's software renderer needs for the pixels that changed from one frame to the next: the frame
// drawn again with SDL clipping every draw call to those pixels' bounding box. Beside it, the least it
// could ever take: one alpha-blended copy of that box from a texture that already holds the new frame.
class ChangedPixelsBaseline {
public:
    ChangedPixelsBaseline() {
        _target = SDL_CreateRGBSurfaceWithFormat(0, Width, Height, 32, SDL_PIXELFORMAT_ARGB8888);
        _renderer = _target != nullptr ? SDL_CreateSoftwareRenderer(_target) : nullptr;
        _texture = _renderer != nullptr ? SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888,
                                                            SDL_TEXTUREACCESS_STREAMING, Width, Height)
                                        : nullptr;
        if (_texture != nullptr) {
            SDL_SetTextureBlendMode(_texture, SDL_BLENDMODE_BLEND);
        }
    }
    ~ChangedPixelsBaseline() {
        if (_texture != nullptr) {
            SDL_DestroyTexture(_texture);
        }
        if (_renderer != nullptr) {
            SDL_DestroyRenderer(_renderer);
        }
        if (_target != nullptr) {
            SDL_FreeSurface(_target);
        }
    }
    ChangedPixelsBaseline(const ChangedPixelsBaseline&) = delete;
    ChangedPixelsBaseline& operator=(const ChangedPixelsBaseline&) = delete;
    bool Ready() const { return _texture != nullptr; }

    // Compares the frame with the one before (when there was one rastered just before it) and times
    // the copy of what changed.
    void Frame(platform::HeadlessBackend& backend, bool previousRastered) {
        const SDL_Surface* frame = backend.Surface();
        const auto* pixels = static_cast<const std::uint32_t*>(frame->pixels);
        const int pitch = frame->pitch / 4;
        if (previousRastered && !_previous.empty()) {
            int left = Width, top = Height, right = -1, bottom = -1;
            std::int64_t changed = 0;
            for (int y = 0; y < Height; ++y) {
                const std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
                const std::uint32_t* old = _previous.data() + static_cast<std::ptrdiff_t>(y) * Width;
                for (int x = 0; x < Width; ++x) {
                    if (row[x] != old[x]) {
                        ++changed;
                        left = std::min(left, x);
                        right = std::max(right, x);
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                    }
                }
            }
            ++frames;
            changedPixels += changed;
            if (changed > 0) {
                const SDL_Rect box{left, top, right - left + 1, bottom - top + 1};
                boxPixels += static_cast<std::int64_t>(box.w) * box.h;
                drawSeconds += backend.RasterAgainWithin({box.x, box.y, box.w, box.h});
                SDL_UpdateTexture(_texture, nullptr, frame->pixels, frame->pitch);
                const auto begin = std::chrono::steady_clock::now();
                SDL_RenderCopy(_renderer, _texture, &box, &box);
                SDL_RenderFlush(_renderer);
                seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            }
        }
        _previous.resize(static_cast<std::size_t>(Width) * Height);
        for (int y = 0; y < Height; ++y) {
            std::memcpy(_previous.data() + static_cast<std::ptrdiff_t>(y) * Width,
                        pixels + static_cast<std::ptrdiff_t>(y) * pitch, Width * sizeof(std::uint32_t));
        }
    }

    std::int64_t frames = 0;
    std::int64_t changedPixels = 0;
    std::int64_t boxPixels = 0;
    double drawSeconds = 0.0; // drawing the frame within the box
    double seconds = 0.0;     // copying the box

private:
    static constexpr int Width = 540;
    static constexpr int Height = 960;
    SDL_Surface* _target = nullptr;
    SDL_Renderer* _renderer = nullptr;
    SDL_Texture* _texture = nullptr;
    std::vector<std::uint32_t> _previous;
};

// Blocks of frames without and with the raster step, alternated over one run of the scene, each stage
// timed by the engine; and beside the raster, SDL's software renderer putting only the changed pixels.
void PrintGameSceneFigure() {
    GameSceneRun run;
    ChangedPixelsBaseline baseline;
    constexpr int Blocks = 20;
    constexpr int FramesPerBlock = 30;
    engine::FrameStageTimes without;
    engine::FrameStageTimes with;
    double steadyRender = 0.0; // with raster, frames after a rastered frame (as the baseline's)
    std::int64_t steadyFrames = 0;
    // With raster, split: the frames after a rastered frame (as in play, where every frame is rastered)
    // and each block's first, rastered whole after the block without raster.
    engine::FrameStageTimes steady;
    engine::FrameStageTimes firsts;
    std::int64_t allocationsWithout = 0;
    std::size_t tweensSeen = 0;
    int runningSeen = 3;
    bool popupOpen = true;
    for (int block = 0; block < 2 * Blocks; ++block) {
        const bool raster = block % 2 == 1;
        run.backend->SetRasterEnabled(raster);
        for (int frame = 0; frame < FramesPerBlock; ++frame) {
            const engine::FrameStageTimes before = run.engine->stageTimes();
            const std::int64_t allocations = bench::Allocations();
            run.RunFrame();
            const engine::FrameStageTimes spent = Minus(run.engine->stageTimes(), before);
            if (raster) {
                Add(with, spent);
                Add(frame > 0 ? steady : firsts, spent);
                if (frame > 0) {
                    steadyRender += spent.render;
                    ++steadyFrames;
                }
                if (baseline.Ready()) {
                    baseline.Frame(*run.backend, frame > 0);
                }
            } else {
                Add(without, spent);
                allocationsWithout += bench::Allocations() - allocations;
            }
            tweensSeen += engine::TweenRunner::Current().runningCount();
            runningSeen = std::min(runningSeen, run.RunningFigures());
            popupOpen = popupOpen && GameSceneRun::SettingsOpen();
        }
    }
    const double frames = static_cast<double>(without.frames);
    const double msWithout = 1000.0 * Sum(without) / frames;
    const double msWith = 1000.0 * Sum(with) / static_cast<double>(with.frames);
    auto share = [](const engine::FrameStageTimes& t, double part) { return 100.0 * part / Sum(t); };
    std::printf("game scene frame (540x960, turn 2's decision phase, 3 players, %d figures running at "
                "least, settings popup %s, %.1f tweens running on average; %d alternated blocks of %d "
                "frames each way):\n",
                runningSeen, popupOpen ? "open throughout" : "NOT open throughout",
                static_cast<double>(tweensSeen) / (2.0 * Blocks * FramesPerBlock), Blocks, FramesPerBlock);
    std::printf("  without raster: %.3f ms per frame (goal <= 0.5 ms %s); input %.0f%%, update (animators "
                "included) %.0f%%, sequences %.0f%%, tweens %.0f%%, end of frame %.0f%%, layout and draw "
                "calls %.0f%%; %.2f heap allocations per frame\n",
                msWithout, msWithout <= 0.5 ? "met" : "NOT MET", share(without, without.input),
                share(without, without.update), share(without, without.sequences),
                share(without, without.tweens), share(without, without.endOfFrame),
                share(without, without.render), static_cast<double>(allocationsWithout) / frames);
    const double rasterMs =
        1000.0 * (with.render / static_cast<double>(with.frames) - without.render / frames);
    const double msSteady =
        steady.frames > 0 ? 1000.0 * Sum(steady) / static_cast<double>(steady.frames) : 0.0;
    const double msFirsts =
        firsts.frames > 0 ? 1000.0 * Sum(firsts) / static_cast<double>(firsts.frames) : 0.0;
    std::printf(
        "  with raster:    %.3f ms per frame in play, each after a rastered frame (goal <= 0.1 ms %s); "
        "a block's first frame, rastered whole after the frames without: %.3f ms; all the blocks' "
        "frames together %.3f ms; input %.0f%%, update %.0f%%, sequences %.0f%%, tweens %.0f%%, end "
        "of frame %.0f%%, layout, draw calls and raster %.0f%% (the raster step alone: %.3f ms, %.0f%% "
        "of the frame)\n",
        msSteady, msSteady <= 0.1 ? "met" : "NOT MET", msFirsts, msWith, share(with, with.input),
        share(with, with.update), share(with, with.sequences), share(with, with.tweens),
        share(with, with.endOfFrame), share(with, with.render), rasterMs, 100.0 * rasterMs / msWith);
    if (const char* shot = std::getenv("BENCH_SCREENSHOT")) {
        std::string error;
        run.backend->SaveScreenshot(shot, error);
    }
    const auto& counts = run.backend->rasterCounts();
    std::printf(
        "  rastered frames: %llu whole, %llu in part (%.0f px each on average), %llu unchanged; draw calls "
        "skipped under a later opaque fill: %.1f per rastered frame\n",
        static_cast<unsigned long long>(counts.whole), static_cast<unsigned long long>(counts.partial),
        counts.partial > 0 ? static_cast<double>(counts.partialPixels) / static_cast<double>(counts.partial)
                           : 0.0,
        static_cast<unsigned long long>(counts.unchanged),
        counts.whole + counts.partial > 0
            ? static_cast<double>(counts.coveredCalls) / static_cast<double>(counts.whole + counts.partial)
            : 0.0);
    if (baseline.frames > 0 && steadyFrames > 0) {
        const double n = static_cast<double>(baseline.frames);
        const double drawMs = 1000.0 * baseline.drawSeconds / n;
        const double copyMs = 1000.0 * baseline.seconds / n;
        const double steadyMs =
            1000.0 * (steadyRender / static_cast<double>(steadyFrames) - without.render / frames);
        std::printf(
            "  frame after frame (each block's first frame, rastered whole after the frames without, left "
            "out): changed pixels %.0f per frame (bounding box %.0f px); the raster step %.3f ms; SDL's "
            "software renderer drawing the frame clipped to that box: %.3f ms; ours is %.2fx that (goal <= "
            "1x %s); the floor, one copy of the box from the finished frame: %.3f ms (ours %.1fx)\n",
            static_cast<double>(baseline.changedPixels) / n, static_cast<double>(baseline.boxPixels) / n,
            steadyMs, drawMs, drawMs > 0 ? steadyMs / drawMs : 0.0, steadyMs <= drawMs ? "met" : "NOT MET",
            copyMs, copyMs > 0 ? steadyMs / copyMs : 0.0);
    }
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
