// The analytics' share of every frame: TurnSnapshot::Refresh on a room of four players, with the
// allocations it makes per call counted (after the first frame it should make none).
#include "game/analytics/TurnSnapshot.h"

#include "AllocationCounter.h"
#include "ScriptedRoom.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

using Korvadel::Testing::ScriptedRoom;

void BM_RefreshAfterAFrame(benchmark::State& state) {
    ScriptedRoom room;
    room.Patch([&] {
        room.AddPlayer({.id = "player-one",
                        .clientId = room.ClientId(),
                        .action = "SPECIALIST",
                        .lastDumpsterItem = "a_rather_long_item_identifier"});
        room.AddPlayer({.id = "player-two", .clientId = "c2", .action = "GAS_STATION"});
        room.AddPlayer({.id = "bot-1", .clientId = "bot-1", .action = "AUCTION", .isBot = true});
        room.AddPlayer({.id = "bot-2", .clientId = "bot-2", .action = "DUMPSTER", .isBot = true});
        room.Set("matchState.turnNumber", 3);
    });
    Korvadel::Networking::TurnSnapshot snapshot;
    snapshot.Refresh(room);
    const std::int64_t before = bench::Allocations();
    for (auto _ : state) {
        snapshot.Refresh(room);
        benchmark::DoNotOptimize(snapshot.TurnNumber());
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RefreshAfterAFrame);

} // namespace

BENCHMARK_MAIN();
