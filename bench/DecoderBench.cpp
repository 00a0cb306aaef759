// Decoder throughput on the recorded match streams (bench/streams): the full state, then every
// patch, with a listener on every record and map, side by side with the reference JS decoder
// (@colyseus/schema 0.4.61, bench/tools/bench-js.js) on the same bytes. Runs alternate: one of ours,
// one of each of the reference's two modes, one of the floor (a loop that only reads the same
// bytes), round after round on the same core (./run bench pins the process, and so node, to one);
// the figures are the medians. Every heap allocation made in the patch loop is counted, listener
// set-up included, through a malloc hook (operator new goes through malloc).
//
//   bench_decoder [--rounds N] [--seconds S]   (S: seconds of decoding per run and side)
//   bench_decoder --profile normal|heavy [--passes N]   N rooms of one stream, nothing else: for
//       valgrind --tool=callgrind --toggle-collect='*StateDecoder::ApplyPatch*' (instructions per patch
//       = the collected count / (N x the stream's patches))
//   KORVADEL_BENCH_DIR overrides the streams' folder.
//
// Exits 1 when our final state or callback counts differ from the server's or the reference's.
#include "GlobalState.h"
#include "net/schema/StateDecoder.h"

#include <nlohmann/json.hpp>

#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <vector>

// The allocation counter: every malloc-family call while `counting` is set. Calls go on to glibc's
// own allocator.
// NOLINTBEGIN(bugprone-reserved-identifier): glibc's names for its allocator
extern "C" {
// The hooks below forward to these names rather than to malloc and its family, since a hook that
// called its own public name would recurse without end.
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* p);
}
// NOLINTEND(bugprone-reserved-identifier)

namespace {
// Set only around the allocation probe in main and the patch loop in DecodePass, so loading
// streams, attaching the first listeners and building JSON stay out of the count.
std::atomic<bool> counting{false};
// Runs on for the life of the process and is not reset; readers load it before and after a stretch
// and take the difference.
std::atomic<std::uint64_t> allocations{0};
// Runs inside malloc, so it must not allocate or call something that does. Both atomics are
// constant-initialised because malloc is already in use before main starts.
inline void CountAllocation() {
    if (counting.load(std::memory_order_relaxed)) {
        allocations.fetch_add(1, std::memory_order_relaxed);
    }
}
} // namespace

extern "C" {
// A malloc defined in the executable takes precedence over glibc's for the shared libraries too,
// which is how allocations made inside libstdc++'s operator new arrive here.
void* malloc(std::size_t size) {
    CountAllocation();
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    CountAllocation();
    return __libc_calloc(count, size);
}
// Counts one per call, whether the block grows in place, moves, or is new because p is null.
void* realloc(void* p, std::size_t size) {
    CountAllocation();
    return __libc_realloc(p, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
    CountAllocation();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    CountAllocation();
    // glibc's memalign serves all three aligned entry points, so their blocks go back through the
    // same __libc_free.
    return __libc_memalign(alignment, size);
}
// Unlike its neighbours this call reports failure by its return value, and *out is written only on
// success.
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    CountAllocation();
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr) {
        return ENOMEM;
    }
    *out = p;
    return 0;
}
// Not counted, but replaced along with the rest so that each block returns to the allocator it
// came from.
void free(void* p) {
    __libc_free(p);
}
}

namespace {

using net::schema::ChangeList;
using net::schema::StateDecoder;
using Clock = std::chrono::steady_clock;

// Both LoadStream and the node child started by Reference take their folder from here, which keeps
// the two decoders on the same files.
std::string BenchDir() {
    if (const char* dir = std::getenv("KORVADEL_BENCH_DIR")) {
        return dir;
    }
    return std::string(KORVADEL_SOURCE_DIR) + "/bench/streams";
}

// A file that cannot be opened ends the program, so callers need no error path; an empty file
// gives an empty vector.
std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "bench_decoder: cannot read " << path << "\n";
        std::exit(1);
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One recorded match. Each entry of patches is the payload of one frame, and patchBytes sums those
// payloads without their length prefixes, so the MB/s figure covers only bytes the decoder is
// given.
struct Stream {
    std::string name;
    std::vector<std::uint8_t> full;
    std::vector<std::vector<std::uint8_t>> patches;
    std::size_t patchBytes = 0;
    std::string finalJson;
};

// The suffix picks the set of files: "-heavy" reads full-heavy.bin, patches-heavy.bin and
// final-heavy.json. The patch file is a run of frames, each a four-byte length followed by that
// many bytes.
Stream LoadStream(const std::string& name, const std::string& suffix) {
    Stream stream;
    stream.name = name;
    const std::string dir = BenchDir();
    stream.full = ReadBytes(dir + "/full" + suffix + ".bin");
    const auto all = ReadBytes(dir + "/patches" + suffix + ".bin");
    for (std::size_t at = 0; at + 4 <= all.size();) {
        // Little-endian length: bytes 44, 1, 0, 0 give 44 + 256 = 300. The top byte is widened
        // before its shift because a byte promotes to int, and 128 or more shifted by 24 would
        // land in the sign bit.
        const std::size_t length =
            all[at] | all[at + 1] << 8 | all[at + 2] << 16 | static_cast<std::size_t>(all[at + 3]) << 24;
        at += 4;
        // Compared with what is left rather than adding length to at, so a huge length cannot wrap
        // round and pass. With 200 bytes left, a length of 300 stops the program.
        if (length > all.size() - at) {
            std::cerr << "bench_decoder: " << name << ": a frame runs past the end of the patch file\n";
            std::exit(1);
        }
        stream.patches.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(at),
                                    all.begin() + static_cast<std::ptrdiff_t>(at + length));
        stream.patchBytes += length;
        at += length;
    }
    const auto text = ReadBytes(dir + "/final" + suffix + ".json");
    stream.finalJson.assign(text.begin(), text.end());
    return stream;
}

// Callback tallies for one stretch of decoding. fieldChanges is left out of Total because those
// fields arrive inside callbacks that recordChanges already counts, yet the defaulted equality
// still compares it.
struct Counters {
    std::uint64_t recordChanges = 0;
    std::uint64_t fieldChanges = 0;
    std::uint64_t recordRemoves = 0;
    std::uint64_t mapAdds = 0;
    std::uint64_t mapChanges = 0;
    std::uint64_t mapRemoves = 0;
    std::uint64_t Total() const { return recordChanges + recordRemoves + mapAdds + mapChanges + mapRemoves; }
    bool operator==(const Counters&) const = default;
};

// In bench-js.js's names.
Counters FromReference(const nlohmann::json& c) {
    // A name absent from the reply counts as zero, so the reference may leave out callbacks that
    // did not fire.
    Counters counters;
    counters.recordChanges = c.value("schemaOnChange", 0ULL);
    counters.fieldChanges = c.value("fieldChanges", 0ULL);
    counters.recordRemoves = c.value("schemaOnRemove", 0ULL);
    counters.mapAdds = c.value("mapOnAdd", 0ULL);
    counters.mapChanges = c.value("mapOnChange", 0ULL);
    counters.mapRemoves = c.value("mapOnRemove", 0ULL);
    return counters;
}

std::string Describe(const Counters& c) {
    // Large enough for the worst case: 87 fixed characters and seven numbers of at most 20 digits
    // make 227, plus the terminator.
    char text[256];
    std::snprintf(
        text, sizeof text,
        "%llu (%llu record changes with %llu fields, %llu record removes, %llu map adds, %llu map "
        "changes, %llu map removes)",
        static_cast<unsigned long long>(c.Total()), static_cast<unsigned long long>(c.recordChanges),
        static_cast<unsigned long long>(c.fieldChanges), static_cast<unsigned long long>(c.recordRemoves),
        static_cast<unsigned long long>(c.mapAdds), static_cast<unsigned long long>(c.mapChanges),
        static_cast<unsigned long long>(c.mapRemoves));
    return text;
}

// The listeners hold c by reference, so it must stay alive and in place for as long as the map can
// fire. That is why DecodePass clears its counters by assignment and keeps using the same object.
template <class Map>
void OnMap(Map& map, Counters& c) {
    map.OnAdd.AddListener([&c](const std::string&, typename Map::Argument) { ++c.mapAdds; });
    map.OnChange.AddListener([&c](const std::string&, typename Map::Argument) { ++c.mapChanges; });
    map.OnRemove.AddListener([&c](const std::string&, typename Map::Argument) { ++c.mapRemoves; });
}
// One callback carries the whole list of changed fields: a record with three changed fields adds 1
// to recordChanges and 3 to fieldChanges. Removal is not counted here; OnPlayer and OnLock add
// that for the records held in maps.
void OnRecord(net::schema::Record& record, Counters& c) {
    record.OnChange.AddListener([&c](ChangeList changes) {
        ++c.recordChanges;
        c.fieldChanges += changes.size();
    });
}
// Covers the player and the two maps inside it. Runs once for each player added, from the players
// map's OnAdd, so these listeners are attached in the middle of a decode.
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

// Listeners where a game attaches them (as the reference benchmark does): the root's own before
// the full state, the rest after it, and a set on every record a map adds, made by the map's
// OnAdd listener while the patch is being fired (its allocations count).
void AttachOnJoin(GlobalState& st, Counters& c) {
    OnRecord(st, c);
    OnRecord(st.game, c);
    OnRecord(st.matchState, c);
    OnMap(st.players, c);
    // A second OnAdd listener beside the counting one from OnMap. Being in place before the full
    // state, it also reaches the players that state brings.
    st.players.OnAdd.AddListener([&c](const std::string&, PlayerState& p) { OnPlayer(p, c); });
}
// Must run after ApplyState has succeeded, because the loop at its end relies on the locks already
// being in the tree.
void AttachOnFirstState(GlobalState& st, Counters& c) {
    MatchState& m = st.matchState;
    OnRecord(m.buyersState, c);
    OnMap(m.buyersState.buyers, c);
    OnMap(m.buyersState.playerOrder, c);
    OnRecord(m.auction, c);
    OnMap(m.auction.items, c);
    OnMap(m.auction.publicBids, c);
    OnMap(m.lockStates, c);
    m.lockStates.OnAdd.AddListener([&c](const std::string&, LockState& l) { OnLock(l, c); });
    // Locks that came with the full state were added before the OnAdd listener above existed, so
    // they are walked by hand; later ones arrive through that listener.
    for (std::size_t i = 0; i < m.lockStates.Count(); ++i) {
        OnLock(*m.lockStates.At(i), c);
    }
}

// The tree as JSON with the server's key order (unset fields left out), as final.json holds it.
nlohmann::ordered_json ToJson(const net::schema::Record& record);
// Recurses with ToJson through nested records and maps, so one call on the root writes the whole
// tree. A kind without a case of its own becomes null.
nlohmann::ordered_json ValueJson(const net::schema::FieldValue& v) {
    using Kind = net::schema::FieldValue::Kind;
    switch (v.kind) {
    case Kind::Boolean:
        return v.boolean;
    case Kind::Integer:
        return v.integer;
    case Kind::Unsigned:
        return v.unsignedInteger;
    case Kind::Real:
        return v.real;
    case Kind::Text:
        return std::string(v.text);
    case Kind::Record:
        return ToJson(*v.record);
    case Kind::Map: {
        // Made an object explicitly: a default-constructed value is null, and an empty map would
        // then print as null instead of {}.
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
    // Fields are visited in the order the type lists them, and ordered_json keeps insertion order.
    // The plain json type would sort the keys, and the text comparison in main depends on their
    // order.
    for (const auto& field : record.Type().Fields()) {
        if (record.HasValue(field.index)) {
            object[std::string(field.name)] = ValueJson(record.GetField(field));
        }
    }
    return object;
}

// What one pass yields. The full state's callbacks are kept apart from the patches' because the
// reference reports them separately; finalJson stays empty unless the caller asked for it.
struct PassResult {
    Counters full;
    Counters patches;
    std::uint64_t patchAllocations = 0;
    double patchSeconds = 0;
    std::string finalJson;
};

// One fresh room: a new tree and decoder, the full state, then every patch (timed, and its
// allocations counted).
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
    // Cleared in place, since the listeners point at this object. Without it the full state's
    // callbacks would be counted again under the patches.
    c = Counters{};
    const std::uint64_t before = allocations.load(std::memory_order_relaxed);
    // Switched on before the clock starts and off after it stops, so neither store is timed. The
    // hook itself is inside the timed stretch and costs each allocation one relaxed increment.
    counting.store(true, std::memory_order_relaxed);
    const auto start = Clock::now();
    for (const auto& patch : stream.patches) {
        if (auto error = decoder.ApplyPatch(patch)) {
            counting.store(false, std::memory_order_relaxed);
            std::cerr << "bench_decoder: " << stream.name << " patch: " << error.Message() << "\n";
            std::exit(1);
        }
    }
    const auto end = Clock::now();
    counting.store(false, std::memory_order_relaxed);
    result.patchSeconds = std::chrono::duration<double>(end - start).count();
    result.patchAllocations = allocations.load(std::memory_order_relaxed) - before;
    result.patches = c;
    if (keepJson) {
        result.finalJson = ToJson(*state).dump();
    }
    return result;
}

// ns per patch over fresh passes adding up to at least `seconds` of patch decoding.
double OursNsPerPatch(const Stream& stream, double seconds) {
    double decoding = 0;
    std::size_t patches = 0;
    while (decoding < seconds) {
        decoding += DecodePass(stream, false).patchSeconds;
        patches += stream.patches.size();
    }
    return decoding * 1e9 / static_cast<double>(patches);
}

// The physical floor: every byte of every patch read once (summed), nothing decoded.
double FloorNsPerPatch(const Stream& stream, double seconds) {
    double spent = 0;
    std::size_t patches = 0;
    std::uint64_t sum = 0;
    while (spent < seconds) {
        const auto start = Clock::now();
        // A hundred sweeps per clock reading keep the cost of reading the clock small beside such
        // short loops.
        for (int repeat = 0; repeat < 100; ++repeat) {
            for (const auto& patch : stream.patches) {
                const std::uint8_t* bytes = patch.data();
                asm volatile("" : "+r"(bytes)); // the bytes are read anew on every pass
                std::uint64_t frame = 0;
                for (std::size_t i = 0; i < patch.size(); ++i) {
                    frame += bytes[i];
                }
                sum += frame;
            }
        }
        spent += std::chrono::duration<double>(Clock::now() - start).count();
        patches += 100 * stream.patches.size();
    }
    // Hands the sum to an empty asm statement so that it counts as used; otherwise the compiler
    // could drop the reading loop altogether.
    asm volatile("" : : "r"(sum));
    return spent * 1e9 / static_cast<double>(patches);
}

// The reference decoder's benchmark in its --serve mode: one request, one JSON line back.
class Reference {
public:
    // False means the comparison is unavailable, and main carries on with our figures alone.
    // Whatever was opened before a late failure stays in the members, where the destructor
    // releases it.
    bool Start() {
        const std::string root = KORVADEL_SOURCE_DIR;
        const std::string modules = root + "/server/node_modules";
        const std::string tool = root + "/bench/tools/bench-js.js";
        if (std::system("node --version >/dev/null 2>&1") != 0 ||
            access((modules + "/@colyseus/schema/package.json").c_str(), R_OK) != 0) {
            return false;
        }
        int toChild[2];
        int fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) {
            return false;
        }
        _pid = fork();
        if (_pid < 0) {
            return false;
        }
        if (_pid == 0) {
            dup2(toChild[0], STDIN_FILENO);
            dup2(fromChild[1], STDOUT_FILENO);
            close(toChild[1]);
            close(fromChild[0]);
            // The script lives under bench/tools while its packages are in server/node_modules,
            // outside node's normal search path from there.
            setenv("NODE_PATH", modules.c_str(), 1);
            const std::string dir = BenchDir();
            execlp("node", "node", tool.c_str(), "--serve", "--dir", dir.c_str(),
                   static_cast<char*>(nullptr));
            // Reached only when execlp fails. _exit skips the exit handlers and stdio buffers
            // copied from the parent, which would otherwise run or print twice. The parent then
            // reads end of file and Start returns false.
            _exit(127);
        }
        // The parent drops the child's ends. If it kept the write end of fromChild, a read would
        // never see end of file after node died and would block for good.
        close(toChild[0]);
        close(fromChild[1]);
        _out = fdopen(toChild[1], "w");
        _in = fdopen(fromChild[0], "r");
        // Blocks until node prints its first line, so its start-up time stays out of the later
        // measurements.
        const nlohmann::json ready = ReadLine();
        if (!ready.is_object() || !ready.value("ready", false)) {
            return false;
        }
        _node = ready.value("node", std::string());
        return true;
    }
    // The order matters: node leaves once its input closes, so waiting for it before closing _out
    // would hang. The wait also reaps the child.
    ~Reference() {
        if (_out != nullptr) {
            std::fclose(_out); // node ends at the end of its input
        }
        if (_in != nullptr) {
            std::fclose(_in);
        }
        if (_pid > 0) {
            int status = 0;
            waitpid(_pid, &status, 0);
        }
    }
    Reference() = default;
    // A copy would close the same streams and wait for the same child a second time.
    Reference(const Reference&) = delete;
    Reference& operator=(const Reference&) = delete;

    // Valid only after Start has returned true, as _out is null before that. A missing, unreadable
    // or error reply ends the program, so callers get an object without an error entry.
    nlohmann::json Request(const std::string& line) {
        std::fprintf(_out, "%s\n", line.c_str());
        // A stream on a pipe is fully buffered; without the flush the request would sit here while
        // both processes waited for each other.
        std::fflush(_out);
        nlohmann::json reply = ReadLine();
        if (!reply.is_object() || reply.contains("error")) {
            std::cerr << "bench_decoder: the reference benchmark failed on \"" << line
                      << "\": " << (reply.is_object() ? reply.value("error", std::string()) : "no answer")
                      << "\n";
            std::exit(1);
        }
        return reply;
    }
    const std::string& Node() const { return _node; }

private:
    nlohmann::json ReadLine() {
        std::string line;
        char buffer[4096];
        // fgets returns at most 4095 characters at a time, so longer replies are joined until the
        // newline or the end of the pipe.
        while (_in != nullptr && std::fgets(buffer, sizeof buffer, _in) != nullptr) {
            line += buffer;
            if (!line.empty() && line.back() == '\n') {
                break;
            }
        }
        // With exceptions off, a broken or empty line gives a discarded value. It is not an
        // object, which is the test both callers make.
        return nlohmann::json::parse(line, nullptr, false);
    }

    pid_t _pid = -1;
    FILE* _out = nullptr;
    FILE* _in = nullptr;
    std::string _node;
};

// One entry per round in each list, so the same index means the same round; the paired ratios in
// main rely on that. The two reference lists stay empty when node is not running.
struct Figures {
    std::vector<double> ours;
    std::vector<double> browser; // the reference's "colyseus.js" mode
    std::vector<double> decode;  // the reference's "decode" mode
    std::vector<double> floor;
};

// Takes a copy because sorting would destroy the round order the paired ratios need. An even count
// averages the middle two: 4, 1, 3, 2 gives (2 + 3) / 2 = 2.5.
double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
double Min(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}
double Max(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

// Lists the CPUs by number up to four and only counts them beyond that. CPUs 0 and 2 give "CPUs
// 0,2 (not pinned to one)", while eight give "8 CPUs" and the hint on pinning.
std::string Affinity() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) {
        return "unknown";
    }
    std::string cpus;
    int count = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &set)) {
            if (++count <= 4) {
                cpus += (cpus.empty() ? "" : ",") + std::to_string(cpu);
            }
        }
    }
    if (count > 4) {
        return std::to_string(count) + " CPUs (not pinned: run through ./run bench, or taskset -c N)";
    }
    return count == 1 ? "CPU " + cpus : "CPUs " + cpus + " (not pinned to one)";
}

} // namespace

// Checks come before timing: the allocation counter, then the final state and callbacks, and only
// then the rounds. The exit code is 2 for bad arguments and 1 for a failed check; a missed goal is
// only printed and still returns 0.
int main(int argc, char** argv) {
    int rounds = 11;
    double seconds = 0.3;
    std::string profile;
    int passes = 10;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--profile" && i + 1 < argc) {
            profile = argv[++i];
        } else if (arg == "--passes" && i + 1 < argc) {
            passes = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--rounds" && i + 1 < argc) {
            // atoi gives 0 for text that is not a number, and the lower bound turns that into one
            // round, so the medians have at least one value.
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--seconds" && i + 1 < argc) {
            // The bound keeps the target above zero, so the timing loops run at least once and do
            // not divide by zero patches.
            seconds = std::max(0.01, std::atof(argv[++i]));
        } else if (arg.rfind("--benchmark_", 0) != 0) { // ./run bench passes those to every benchmark
            std::cerr
                << "usage: bench_decoder [--rounds N] [--seconds S] | --profile normal|heavy [--passes N]\n";
            return 2;
        }
    }

    // The counter must see what operator new allocates.
    counting.store(true);
    // Exactly one is expected. Zero would mean operator new bypasses the hook, and every
    // allocation figure below would then look perfect for the wrong reason.
    const std::uint64_t probeBefore = allocations.load();
    void* probe = ::operator new(8); // a call, not a new-expression: it cannot be elided
    asm volatile("" : : "r"(probe));
    ::operator delete(probe);
    counting.store(false);
    if (allocations.load() - probeBefore != 1) {
        std::cerr << "bench_decoder: the allocation counter does not see operator new\n";
        return 1;
    }

    // The order counts: the allocation goal further down treats index 0 as the normal stream.
    const std::vector<Stream> streams = {LoadStream("normal", ""), LoadStream("heavy", "-heavy")};
    if (!profile.empty()) {
        const auto it = std::find_if(streams.begin(), streams.end(),
                                     [&](const Stream& stream) { return stream.name == profile; });
        if (it == streams.end()) {
            std::cerr << "bench_decoder: no stream \"" << profile << "\"\n";
            return 2;
        }
        // This mode returns before the reference is started, so a profiler sees only our own
        // decoding.
        for (int pass = 0; pass < passes; ++pass) {
            (void)DecodePass(*it, false);
        }
        std::printf("%s: %d rooms of %zu patches\n", it->name.c_str(), passes, it->patches.size());
        return 0;
    }
    std::printf("streams: %s; %s\n", BenchDir().c_str(), Affinity().c_str());

    Reference reference;
    const bool withReference = reference.Start();
    bool ok = true;
    std::vector<double> allocationsPerPatch;
    for (const Stream& stream : streams) {
        PassResult check = DecodePass(stream, true);
        // The server's text is parsed and dumped again so that spacing and number formatting
        // cannot cause a difference, while key order still can.
        const bool same = check.finalJson == nlohmann::ordered_json::parse(stream.finalJson).dump();
        std::printf("%s: %zu patches, %zu B (+%zu B full state); final state %s the server's\n",
                    stream.name.c_str(), stream.patches.size(), stream.patchBytes, stream.full.size(),
                    same ? "equals" : "DIFFERS FROM");
        std::printf("  callbacks here:      full state %s\n                       patches    %s\n",
                    Describe(check.full).c_str(), Describe(check.patches).c_str());
        // Gathered rather than returned at once, so both streams are reported before the program
        // stops.
        ok = ok && same;
        if (withReference) {
            const nlohmann::json info = reference.Request("info " + stream.name);
            const Counters full = FromReference(info["callbacks"]["fullState"]);
            const Counters patches = FromReference(info["callbacks"]["patches"]);
            const bool agree = full == check.full && patches == check.patches;
            std::printf("  callbacks reference: %s\n", agree ? "the same" : "DIFFERENT:");
            if (!agree) {
                std::printf("                       full state %s\n                       patches    %s\n",
                            Describe(full).c_str(), Describe(patches).c_str());
            }
            ok = ok && agree;
        }
        // The first room of this stream (above) may still fill the thread's recycled memory; a room
        // after it is what a client playing match after match sees: that is the figure.
        const PassResult counted = DecodePass(stream, false);
        allocationsPerPatch.push_back(static_cast<double>(counted.patchAllocations) /
                                      static_cast<double>(stream.patches.size()));
        std::printf("  heap allocations in the patch loop (every malloc, listener set-up included): %llu, "
                    "%.2f per patch (the stream's first room: %llu)\n",
                    static_cast<unsigned long long>(counted.patchAllocations), allocationsPerPatch.back(),
                    static_cast<unsigned long long>(check.patchAllocations));
    }
    // Speed figures for a decoder that gives other results would mean nothing, so the run ends
    // before the rounds.
    if (!ok) {
        std::printf("the decoder's results differ: no timing\n");
        return 1;
    }
    if (!withReference) {
        std::printf("reference JS decoder: not run (needs node and server/node_modules: ./run setup)\n");
    } else {
        std::printf("reference: @colyseus/schema 0.4.61 on node %s, same streams, same core\n",
                    reference.Node().c_str());
    }

    std::vector<Figures> figures(streams.size());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t s = 0; s < streams.size(); ++s) {
            const Stream& stream = streams[s];
            Figures& f = figures[s];
            // Does nothing without the reference; otherwise it runs both modes and adds one value
            // to each list, keeping them in step with f.ours.
            auto theirs = [&] {
                if (!withReference) {
                    return;
                }
                for (const char* mode : {"colyseus.js", "decode"}) {
                    const nlohmann::json r =
                        reference.Request(stream.name + " " + mode + " " + std::to_string(seconds));
                    (std::string(mode) == "decode" ? f.decode : f.browser)
                        .push_back(r.value("nsPerPatch", 0.0));
                }
            };
            // Which side goes first alternates from round to round.
            if (round % 2 == 1) {
                theirs();
            }
            f.ours.push_back(OursNsPerPatch(stream, seconds));
            if (round % 2 == 0) {
                theirs();
            }
            // A quarter of the time, 0.075 s at the default 0.3, since this plain loop gets
            // through far more patches.
            f.floor.push_back(FloorNsPerPatch(stream, seconds / 4));
        }
    }

    std::printf("%d alternated rounds, %.2f s of decoding per run (medians; range in brackets):\n", rounds,
                seconds);
    bool goals = true;
    for (std::size_t s = 0; s < streams.size(); ++s) {
        const Stream& stream = streams[s];
        const Figures& f = figures[s];
        const double ours = Median(f.ours);
        const double floor = Median(f.floor);
        // Bytes per patch over nanoseconds per patch is GB/s, and 1e3 turns it into MB/s: 200 B in
        // 500 ns is 0.4, so 400 MB/s.
        const double mbps =
            static_cast<double>(stream.patchBytes) / static_cast<double>(stream.patches.size()) / ours * 1e3;
        std::printf("%s:\n  ours       %8.0f ns/patch [%.0f..%.0f], %.1f MB/s\n", stream.name.c_str(), ours,
                    Min(f.ours), Max(f.ours), mbps);
        std::printf(
            "  floor      %8.1f ns/patch [%.1f..%.1f] (reading the same bytes only): ours is %.1fx the "
            "floor\n",
            floor, Min(f.floor), Max(f.floor), ours / floor);
        const double allocs = allocationsPerPatch[s];
        // The normal stream must not allocate at all in its patch loop; the heavy one may average
        // one allocation per patch.
        const double allocGoal = s == 0 ? 0.0 : 1.0;
        const bool allocMet = allocs <= allocGoal;
        goals = goals && allocMet;
        std::printf("  allocations %.2f per patch: goal <= %.0f %s\n", allocs, allocGoal,
                    allocMet ? "met" : "NOT MET");
        if (!withReference) {
            continue;
        }
        const double browser = Median(f.browser);
        const double decode = Median(f.decode);
        // Fewer nanoseconds is faster, and a tie goes to decode. The goal is held against the
        // better mode, so a slow one cannot flatter the result.
        const bool decodeFaster = decode <= browser;
        const std::vector<double>& faster = decodeFaster ? f.decode : f.browser;
        const double best = decodeFaster ? decode : browser;
        std::vector<double> ratios;
        // Each ratio divides two runs of the same round, 40000 ns against 500 ns giving 80. The
        // double bound keeps the index inside both lists.
        for (std::size_t r = 0; r < f.ours.size() && r < faster.size(); ++r) {
            ratios.push_back(faster[r] / f.ours[r]);
        }
        std::printf("  reference  %8.0f ns/patch [%.0f..%.0f] colyseus.js mode; %.0f ns/patch [%.0f..%.0f] "
                    "decode mode\n",
                    browser, Min(f.browser), Max(f.browser), decode, Min(f.decode), Max(f.decode));
        const double ratio = best / ours;
        // The machine's speed drifts over a run: the two sides' medians may come from different
        // stretches of it, so the goal also asks it of the runs paired round by round.
        const bool met = std::min(ratio, Median(ratios)) >= 50;
        goals = goals && met;
        std::printf("  ours is %.1fx the faster reference mode (%s; ratio of the medians; per round "
                    "%.1fx..%.1fx, median "
                    "%.1fx): goal >= 50x %s\n",
                    ratio, decodeFaster ? "decode" : "colyseus.js", Min(ratios), Max(ratios), Median(ratios),
                    met ? "met" : "NOT MET");
    }
    std::printf("goals: %s\n", goals ? "all met" : "NOT all met");
    return 0;
}
