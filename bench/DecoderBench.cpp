// Decoder throughput on the recorded match streams: the full state, then every patch, with a
// listener on every record and map; ns per patch, MB/s, decoder heap allocations per patch and
// callbacks fired. When node and server/node_modules are present the reference JS decoder runs on
// the same streams in the same run, and the ratio is printed: the median of ten runs made just
// before and just after the reference's, against the reference's median of five.
//
//   bench_decoder [--benchmark_* flags]    (KORVADEL_BENCH_DIR overrides the streams' folder)
#include "GlobalState.h"
#include "net/schema/StateDecoder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <new>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

// Every heap allocation of the process is counted; listener set-up code is left out, since it is
// the game's cost, not the decoder's.
namespace {
std::atomic<std::uint64_t> allocations{0};
thread_local bool inListenerSetup = false;
} // namespace

[[gnu::noinline]] void* operator new(std::size_t size) {
    if (!inListenerSetup) {
        allocations.fetch_add(1, std::memory_order_relaxed);
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using net::schema::ChangeList;
using net::schema::StateDecoder;

std::string BenchDir() {
    if (const char* dir = std::getenv("KORVADEL_BENCH_DIR")) {
        return dir;
    }
    return std::string(KORVADEL_SOURCE_DIR) + "/../shared/bench";
}

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "bench_decoder: cannot read " << path << "\n";
        std::exit(1);
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Stream {
    std::string name;
    std::vector<std::uint8_t> full;
    std::vector<std::vector<std::uint8_t>> patches;
    std::size_t patchBytes = 0;
    std::string finalJson;
};

Stream LoadStream(const std::string& name, const std::string& suffix) {
    Stream stream;
    stream.name = name;
    const std::string dir = BenchDir();
    stream.full = ReadBytes(dir + "/full" + suffix + ".bin");
    const auto all = ReadBytes(dir + "/patches" + suffix + ".bin");
    for (std::size_t at = 0; at + 4 <= all.size();) {
        const std::size_t length =
            all[at] | all[at + 1] << 8 | all[at + 2] << 16 | static_cast<std::size_t>(all[at + 3]) << 24;
        at += 4;
        stream.patches.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(at),
                                    all.begin() + static_cast<std::ptrdiff_t>(at + length));
        stream.patchBytes += length;
        at += length;
    }
    const auto text = ReadBytes(dir + "/final" + suffix + ".json");
    stream.finalJson.assign(text.begin(), text.end());
    return stream;
}

struct Counters {
    std::uint64_t recordChanges = 0;
    std::uint64_t fieldChanges = 0;
    std::uint64_t recordRemoves = 0;
    std::uint64_t mapAdds = 0;
    std::uint64_t mapChanges = 0;
    std::uint64_t mapRemoves = 0;
    std::uint64_t Total() const { return recordChanges + recordRemoves + mapAdds + mapChanges + mapRemoves; }
};

template <class Map>
void OnMap(Map& map, Counters& c) {
    map.OnAdd.AddListener([&c](const std::string&, typename Map::Argument) { ++c.mapAdds; });
    map.OnChange.AddListener([&c](const std::string&, typename Map::Argument) { ++c.mapChanges; });
    map.OnRemove.AddListener([&c](const std::string&, typename Map::Argument) { ++c.mapRemoves; });
}
void OnRecord(net::schema::Record& record, Counters& c) {
    record.OnChange.AddListener([&c](ChangeList changes) {
        ++c.recordChanges;
        c.fieldChanges += changes.size();
    });
}
void OnPlayer(PlayerState& player, Counters& c) {
    OnRecord(player, c);
    player.OnRemove.AddListener([&c] { ++c.recordRemoves; });
    OnMap(player.items, c);
    OnMap(player.buffs, c);
}
void OnLock(LockState& lock, Counters& c) {
    OnRecord(lock, c);
    lock.OnRemove.AddListener([&c] { ++c.recordRemoves; });
    OnMap(lock.playerOrder, c);
}

// Listeners where a game attaches them: the root's own before the full state, the rest after it,
// and one set on every record a map adds (as the reference benchmark does).
void AttachOnJoin(GlobalState& st, Counters& c) {
    OnRecord(st, c);
    OnRecord(st.game, c);
    OnRecord(st.matchState, c);
    OnMap(st.players, c);
    st.players.OnAdd.AddListener([&c](const std::string&, PlayerState& p) {
        inListenerSetup = true;
        OnPlayer(p, c);
        inListenerSetup = false;
    });
}
void AttachOnFirstState(GlobalState& st, Counters& c) {
    MatchState& m = st.matchState;
    OnRecord(m.buyersState, c);
    OnMap(m.buyersState.buyers, c);
    OnMap(m.buyersState.playerOrder, c);
    OnRecord(m.auction, c);
    OnMap(m.auction.items, c);
    OnMap(m.auction.publicBids, c);
    OnMap(m.lockStates, c);
    m.lockStates.OnAdd.AddListener([&c](const std::string&, LockState& l) {
        inListenerSetup = true;
        OnLock(l, c);
        inListenerSetup = false;
    });
    for (LockState* lock : m.lockStates.Values()) {
        OnLock(*lock, c);
    }
}

// The tree as JSON with the server's key order (unset fields left out), as final.json holds it.
nlohmann::ordered_json ToJson(const net::schema::Record& record);
nlohmann::ordered_json ValueJson(const net::schema::FieldValue& v) {
    using Kind = net::schema::FieldValue::Kind;
    switch (v.kind) {
    case Kind::Boolean:
        return v.boolean;
    case Kind::Integer:
        return v.integer;
    case Kind::Real:
        return v.real;
    case Kind::Text:
        return std::string(v.text);
    case Kind::Record:
        return ToJson(*v.record);
    case Kind::Map: {
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        for (std::size_t i = 0; i < v.map->Count(); ++i) {
            object[std::string(v.map->KeyAt(i))] = ValueJson(v.map->ValueAt(i));
        }
        return object;
    }
    default:
        return nullptr;
    }
}
nlohmann::ordered_json ToJson(const net::schema::Record& record) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto& field : record.Type().Fields()) {
        if (record.HasValue(field.index)) {
            object[std::string(field.name)] = ValueJson(record.GetField(field));
        }
    }
    return object;
}

struct PassResult {
    Counters full;
    Counters patches;
    std::uint64_t patchAllocations = 0;
    double patchSeconds = 0;
    std::string finalJson;
};

PassResult DecodePass(const Stream& stream, bool keepJson) {
    PassResult result;
    auto state = std::make_unique<GlobalState>();
    StateDecoder decoder(*state);
    Counters c;
    AttachOnJoin(*state, c);
    if (auto error = decoder.ApplyState(stream.full)) {
        std::cerr << "bench_decoder: " << stream.name << " full state: " << error.Message() << "\n";
        std::exit(1);
    }
    AttachOnFirstState(*state, c);
    result.full = c;
    c = Counters{};
    const std::uint64_t before = allocations.load(std::memory_order_relaxed);
    const auto start = std::chrono::steady_clock::now();
    for (const auto& patch : stream.patches) {
        if (auto error = decoder.ApplyPatch(patch)) {
            std::cerr << "bench_decoder: " << stream.name << " patch: " << error.Message() << "\n";
            std::exit(1);
        }
    }
    result.patchSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.patchAllocations = allocations.load(std::memory_order_relaxed) - before;
    result.patches = c;
    if (keepJson) {
        result.finalJson = ToJson(*state).dump();
    }
    return result;
}

// This kind of machine changes speed over seconds (one run of the same code may be 40% slower than
// the next), so the ratio compares runs made around the reference's own: five runs of at least
// half a second of decoding each before it and five after, against its median of five runs.
constexpr int RunsPerSide = 5;
constexpr double SecondsPerRun = 0.5;

// ns per patch over fresh passes adding up to at least `seconds` of patch decoding.
double MeasureNsPerPatch(const Stream& stream, double seconds) {
    double decoding = 0;
    std::size_t patches = 0;
    while (decoding < seconds) {
        decoding += DecodePass(stream, false).patchSeconds;
        patches += stream.patches.size();
    }
    return decoding * 1e9 / static_cast<double>(patches);
}

double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_Decode(benchmark::State& bench, const Stream* stream) {
    double seconds = 0;
    std::uint64_t allocs = 0;
    PassResult last;
    for (auto _ : bench) {
        last = DecodePass(*stream, false);
        bench.SetIterationTime(last.patchSeconds);
        seconds += last.patchSeconds;
        allocs += last.patchAllocations;
    }
    const double patches =
        static_cast<double>(bench.iterations()) * static_cast<double>(stream->patches.size());
    const double ns = seconds * 1e9 / patches;
    bench.counters["ns_per_patch"] = ns;
    bench.counters["MB_per_s"] =
        static_cast<double>(stream->patchBytes) * static_cast<double>(bench.iterations()) / seconds / 1e6;
    bench.counters["allocs_per_patch"] = static_cast<double>(allocs) / patches;
    bench.counters["callbacks_full"] = static_cast<double>(last.full.Total());
    bench.counters["callbacks_patches"] = static_cast<double>(last.patches.Total());
}

// Runs the reference decoder's own benchmark on a copy of the streams (it writes its results
// beside them) and returns its output; empty when node or the schema package is missing.
std::string RunReference(const std::string& which) {
    const std::string modules = std::string(KORVADEL_SOURCE_DIR) + "/server/node_modules";
    const std::string tool = BenchDir() + "/tools/bench-js.js";
    if (std::system("node --version >/dev/null 2>&1") != 0 ||
        std::system(("test -d " + modules + "/@colyseus/schema -a -f " + tool).c_str()) != 0) {
        return {};
    }
    char dir[] = "/tmp/bench-decoder-XXXXXX";
    if (mkdtemp(dir) == nullptr) {
        return {};
    }
    const std::string tmp = dir;
    const std::string copy = "mkdir -p " + tmp + "/tools && cp " + BenchDir() + "/*.bin " + BenchDir() +
                             "/*.json " + tmp + "/ && cp " + tool + " " + tmp + "/tools/";
    std::string output;
    if (std::system(copy.c_str()) == 0) {
        const std::string command =
            "NODE_PATH=" + modules + " node " + tmp + "/tools/bench-js.js " + which + " 1";
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[512];
            while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
                output += buffer;
            }
            pclose(pipe);
        }
    }
    std::system(("rm -rf " + tmp).c_str());
    return output;
}

// The "decode" mode's ns/patch of one stream in bench-js.js's output (its README figure).
double ReferenceNsPerPatch(const std::string& output, const std::string& stream) {
    std::istringstream in(output);
    std::string line;
    bool inStream = false;
    while (std::getline(in, line)) {
        if (line.rfind(stream + ":", 0) == 0) {
            inStream = true;
        } else if (inStream && line.find("decode ") != std::string::npos) {
            const auto colon = line.find(": ");
            return colon == std::string::npos ? 0 : std::atof(line.c_str() + colon + 2);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    static const Stream normal = LoadStream("normal", "");
    static const Stream heavy = LoadStream("heavy", "-heavy");
    for (const Stream* stream : {&normal, &heavy}) {
        PassResult check = DecodePass(*stream, true);
        const bool same = check.finalJson == nlohmann::ordered_json::parse(stream->finalJson).dump();
        std::printf(
            "%s: %zu patches, %zu B (+%zu B full state); final state %s the server's; callbacks: full state "
            "%llu, patches %llu (%llu record changes with %llu fields, %llu removes, %llu map adds, %llu "
            "map changes, %llu map removes)\n",
            stream->name.c_str(), stream->patches.size(), stream->patchBytes, stream->full.size(),
            same ? "equals" : "DIFFERS FROM", static_cast<unsigned long long>(check.full.Total()),
            static_cast<unsigned long long>(check.patches.Total()),
            static_cast<unsigned long long>(check.patches.recordChanges),
            static_cast<unsigned long long>(check.patches.fieldChanges),
            static_cast<unsigned long long>(check.patches.recordRemoves),
            static_cast<unsigned long long>(check.patches.mapAdds),
            static_cast<unsigned long long>(check.patches.mapChanges),
            static_cast<unsigned long long>(check.patches.mapRemoves));
        if (!same) {
            return 1;
        }
    }
    for (const Stream* stream : {&normal, &heavy}) {
        benchmark::RegisterBenchmark(("Decoder/" + stream->name).c_str(), BM_Decode, stream)
            ->UseManualTime()
            ->Repetitions(5);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::map<std::string, std::vector<double>> ours;
    auto measure = [&ours](const Stream& stream) {
        for (int run = 0; run < RunsPerSide; ++run) {
            ours[stream.name].push_back(MeasureNsPerPatch(stream, SecondsPerRun));
        }
    };
    measure(normal);
    measure(heavy);
    const std::string reference = RunReference("all");
    if (reference.empty()) {
        std::printf("reference JS decoder: not run (needs node and server/node_modules)\n");
        return 0;
    }
    measure(normal);
    measure(heavy);
    std::printf("reference JS decoder (@colyseus/schema 0.4.61, same streams, this run):\n%s",
                reference.c_str());
    for (const Stream* stream : {&normal, &heavy}) {
        const double theirs = ReferenceNsPerPatch(reference, stream->name);
        const std::vector<double>& runs = ours[stream->name];
        const double here = Median(runs);
        std::string list;
        for (const double run : runs) {
            list += " " + std::to_string(static_cast<long>(run + 0.5));
        }
        if (theirs > 0 && here > 0) {
            std::printf(
                "%s: %.0f ns/patch here (median of %zu runs around the reference's:%s), %.0f ns/patch "
                "reference decode (median of 5): %.1fx faster\n",
                stream->name.c_str(), here, runs.size(), list.c_str(), theirs, theirs / here);
        }
    }
    return 0;
}
