// korvadel-load: runs N autoplay clients in one process on a small pool of threads and prints one line
// per client and the totals (matches, errors, CPU and memory), or with --curve the process's memory,
// threads and open files after every finished match (a soak).
#include "LoadClient.h"

#include "engine/Log.h"
#include "platform/Backend.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

struct ProcessSample {
    double rssMb = 0.0;
    // RSS split by the kernel: anonymous pages (the allocator's arenas, thread stacks), and pages of files
    // and shared memory (code, fonts, SQLite's shared index).
    double rssAnonMb = 0.0;
    double rssFileMb = 0.0;
    int threads = 0;
    int fds = 0;
    // The allocator's own count over all its arenas: what the program holds, and what the allocator
    // keeps from the system for it (the difference is free space it has not given back).
    double heapUsedMb = 0.0;
    double heapHeldMb = 0.0;
};

// `everything` false: only what /proc/self/status tells (the open files and the allocator's counts walk
// every descriptor and every free chunk, a cost that grows with the clients).
ProcessSample Sample(bool everything = true) {
    ProcessSample sample;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:")) {
            sample.rssMb = std::atof(line.c_str() + 6) / 1024.0;
        } else if (line.starts_with("RssAnon:")) {
            sample.rssAnonMb = std::atof(line.c_str() + 8) / 1024.0;
        } else if (line.starts_with("RssFile:") || line.starts_with("RssShmem:")) {
            sample.rssFileMb += std::atof(line.c_str() + 9) / 1024.0;
        } else if (line.starts_with("Threads:")) {
            sample.threads = std::atoi(line.c_str() + 8);
        }
    }
    if (!everything) {
        return sample;
    }
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        ++sample.fds;
    }
    const struct mallinfo2 heap = mallinfo2();
    sample.heapUsedMb = static_cast<double>(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0);
    sample.heapHeldMb = static_cast<double>(heap.arena + heap.hblkhd) / (1024.0 * 1024.0);
    return sample;
}

// A soak's figures per round: round k runs while the clients have finished from k * N to (k + 1) * N - 1
// matches, about one match each. A sample at one instant catches every client somewhere in its match (a
// map and popups open, or the lobby), so single samples swing by megabytes; the mean of a round's samples
// takes every phase of a match alike, and a trend in those means is memory kept from match to match. The
// allocator keeps what it got for the highest use so far (RSS follows the peak of the heap in use), so
// RSS beside the peak tells a high-water mark from a leak.
struct SoakRound {
    double heapSumMb = 0.0;
    double heapMinMb = 0.0;
    double heapMaxMb = 0.0;
    int samples = 0;
    ProcessSample last;
    double peakHeapUsedMb = 0.0; // the highest heap in use since the start, at the round's end

    void Add(const ProcessSample& sample, double peakSoFarMb) {
        heapMinMb = samples == 0 ? sample.heapUsedMb : std::min(heapMinMb, sample.heapUsedMb);
        heapMaxMb = std::max(heapMaxMb, sample.heapUsedMb);
        heapSumMb += sample.heapUsedMb;
        ++samples;
        last = sample;
        peakHeapUsedMb = peakSoFarMb;
    }
    double mean() const { return samples > 0 ? heapSumMb / samples : 0.0; }
};

// Least-squares slope of the rounds' mean heap in use, times the rounds it spans: the growth a steady
// leak would have made over them, without the swing of any single round.
double HeapTrendMb(const std::vector<const SoakRound*>& rounds) {
    const double n = static_cast<double>(rounds.size());
    if (rounds.size() < 2) {
        return 0.0;
    }
    double sumX = 0.0, sumY = 0.0, sumXX = 0.0, sumXY = 0.0;
    for (std::size_t i = 0; i < rounds.size(); ++i) {
        const double x = static_cast<double>(i);
        const double y = rounds[i]->mean();
        sumX += x;
        sumY += y;
        sumXX += x * x;
        sumXY += x * y;
    }
    const double slope = (n * sumXY - sumX * sumY) / (n * sumXX - sumX * sumX);
    return slope * (n - 1.0);
}

void PrintSoak(const std::vector<SoakRound>& rounds, int clients) {
    std::vector<const SoakRound*> measured;
    for (std::size_t k = 0; k < rounds.size(); ++k) {
        const SoakRound& round = rounds[k];
        if (round.samples == 0) {
            continue;
        }
        std::printf(
            "soak: round %zu (matches %zu to %zu): heap in use mean %.2f MB (%.1f to %.1f, %d samples), "
            "rss %.1f MB at its end (anonymous %.1f, files %.1f), peak heap in use so far %.1f MB, rss above "
            "that peak %.1f MB\n",
            k + 1, k * static_cast<std::size_t>(clients) + 1, (k + 1) * static_cast<std::size_t>(clients),
            round.mean(), round.heapMinMb, round.heapMaxMb, round.samples, round.last.rssMb,
            round.last.rssAnonMb, round.last.rssFileMb, round.peakHeapUsedMb,
            round.last.rssMb - round.peakHeapUsedMb);
        // The first round fills the caches and the allocator; with several clients the last one has
        // clients that have finished and sit idle while the others play on.
        if (k > 0 && (clients == 1 || k + 1 < rounds.size())) {
            measured.push_back(&round);
        }
    }
    if (measured.size() < 2) {
        return;
    }
    const SoakRound& first = *measured.front();
    const SoakRound& last = *measured.back();
    std::printf(
        "soak: after the first round (rounds %zu to %zu): heap in use mean %.2f to %.2f MB, trend %+.2f "
        "MB; rss %.1f to %.1f MB (%+.1f MB: anonymous %+.1f, the allocator's held space %+.1f, files %+.1f), "
        "peak heap in use %.1f to %.1f MB (%+.1f MB), threads %d to %d, fds %d to %d\n",
        static_cast<std::size_t>(&first - rounds.data()) + 1,
        static_cast<std::size_t>(&last - rounds.data()) + 1, first.mean(), last.mean(), HeapTrendMb(measured),
        first.last.rssMb, last.last.rssMb, last.last.rssMb - first.last.rssMb,
        last.last.rssAnonMb - first.last.rssAnonMb, last.last.heapHeldMb - first.last.heapHeldMb,
        last.last.rssFileMb - first.last.rssFileMb, first.peakHeapUsedMb, last.peakHeapUsedMb,
        last.peakHeapUsedMb - first.peakHeapUsedMb, first.last.threads, last.last.threads, first.last.fds,
        last.last.fds);
    std::fflush(stdout);
}

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

struct Summary {
    int index = 0;
    int matches = 0;
    int errors = 0;
    std::int64_t frames = 0;
    double cpu = 0.0;
    int exitCode = 0;
    std::string reason;
    engine::FrameStageTimes stages;
};

struct Options {
    int clients = 1;
    std::string server = "127.0.0.1:2567";
    int matches = 1;
    std::uint32_t seed = 1;
    int threads = 0;
    double fps = 10.0;
    std::string folder;
    bool curve = false;
    std::optional<std::string> analyticsEndpoint;
    double startSpread = 0.0;
};

// One pool thread: builds its clients, steps each when its frame is due, sleeps until the next one.
void RunWorker(const Options& options, int worker, int workers, std::vector<Summary>& out,
               std::mutex& outMutex, std::atomic<int>& matchesDone, std::atomic<int>& running) {
    using Clock = std::chrono::steady_clock;
    std::vector<std::unique_ptr<load::LoadClient>> clients;
    std::vector<int> counted;
    std::vector<Clock::time_point> due;
    const auto start = Clock::now();
    std::vector<int> mine;
    for (int i = worker; i < options.clients; i += workers) {
        mine.push_back(i);
    }
    std::size_t built = 0;
    while (true) {
        auto now = Clock::now();
        // Clients start spread over --spread seconds, so that a big run does not connect all at once.
        while (built < mine.size()) {
            const int i = mine[built];
            const double at = options.clients > 1 ? options.startSpread * i / (options.clients - 1) : 0.0;
            if (now <
                start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(at))) {
                break;
            }
            load::LoadClientOptions client;
            client.index = i;
            client.server = options.server;
            client.folder = (std::filesystem::path(options.folder) / fmt::format("client-{0}", i)).string();
            client.matches = options.matches;
            client.seed = options.seed + static_cast<std::uint32_t>(i);
            client.step = 1.0 / options.fps;
            client.analyticsEndpoint = options.analyticsEndpoint.value_or(
                fmt::format("http://{0}/mp/collect?measurement_id=local&api_secret=local", options.server));
            clients.push_back(std::make_unique<load::LoadClient>(client));
            counted.push_back(0);
            due.push_back(Clock::now());
            ++built;
            now = Clock::now();
        }
        bool anyRunning = built < mine.size();
        Clock::time_point next =
            built < mine.size() ? now + std::chrono::milliseconds(20) : Clock::time_point::max();
        for (std::size_t k = 0; k < clients.size(); ++k) {
            load::LoadClient& client = *clients[k];
            if (client.done()) {
                continue;
            }
            if (due[k] <= now) {
                due[k] = client.Step(now);
                now = Clock::now();
                const int played = client.matchesPlayed();
                if (played != counted[k]) {
                    matchesDone += played - counted[k];
                    counted[k] = played;
                }
            }
            if (!client.done()) {
                anyRunning = true;
                next = std::min(next, due[k]);
            }
        }
        if (!anyRunning) {
            break;
        }
        if (next > Clock::now()) {
            std::this_thread::sleep_until(next);
        }
    }
    std::vector<Summary> summaries;
    for (auto& client : clients) {
        summaries.push_back(Summary{client->index(), client->matchesPlayed(), client->errors(),
                                    client->frames(), client->cpuSeconds(), client->exitCode(),
                                    client->reason(), client->stageTimes()});
        client.reset(); // on the thread that built it
    }
    platform::ReleaseThreadResources();
    running -= 1;
    std::lock_guard lock(outMutex);
    out.insert(out.end(), summaries.begin(), summaries.end());
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    CLI::App cli{"Runs N autoplay clients in one process against a game server and reports each.",
                 "korvadel-load"};
    cli.add_option("clients", options.clients, "Number of clients")->required()->check(CLI::PositiveNumber);
    cli.add_option("--server", options.server, "Game server as HOST:PORT (default 127.0.0.1:2567)");
    cli.add_option("--matches", options.matches, "Matches each client plays (default 1)")
        ->check(CLI::PositiveNumber);
    cli.add_option("--seed", options.seed, "Seed of the first client's Random; client i gets seed + i");
    cli.add_option("--threads", options.threads,
                   "Pool threads that step the clients (default: one per core, "
                   "at most 4)")
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--fps", options.fps, "Frames per second of each client's clock (default 10)")
        ->check(CLI::Range(1.0, 120.0));
    cli.add_option("--spread", options.startSpread, "Seconds over which the clients start (default 0)")
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--dir", options.folder,
                   "Folder for the clients' settings and logs (default: a new one "
                   "under /tmp, removed at the end)");
    cli.add_option("--analytics-endpoint", options.analyticsEndpoint,
                   "Analytics collect URL (default: the game server's own collector; empty: off)");
    cli.add_flag("--curve", options.curve,
                 "Print the process's memory, threads and open files after every finished match");
    CLI11_PARSE(cli, argc, argv);
    // SDL would turn Ctrl+C into one quit event that only the client polling first sees: the others
    // would play on. Without its handlers Ctrl+C ends the whole run at once (the server frees the seats).
    setenv("SDL_NO_SIGNAL_HANDLERS", "1", 1);

    bool removeFolder = false;
    if (options.folder.empty()) {
        char pattern[] = "/tmp/korvadel-load-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            std::fprintf(stderr, "korvadel-load: cannot make a folder under /tmp\n");
            return 2;
        }
        options.folder = pattern;
        removeFolder = true;
    }
    const int workers = options.threads > 0
                            ? options.threads
                            : std::max(1, std::min(4, static_cast<int>(std::thread::hardware_concurrency())));
    // glibc gives each thread that allocates an arena of its own, up to eight per core: with every
    // client's socket and analytics threads in this one process that is over a hundred arenas, and as each
    // match's socket threads end and new ones take over their arenas, pages these held but had not used yet
    // are touched one by one, match after match (megabytes over the first ten rounds of a soak). Those
    // threads allocate little and seldom: as many arenas as pool threads (the main thread only samples),
    // shared by all, and RSS stays at the heap's high-water mark.
    mallopt(M_ARENA_MAX, workers);

    // Each client's lines go to its own log; lines from no client (the threads of the room and analytics
    // clients have none running) go to stderr.
    engine::Log::SetSink([](engine::LogLevel level, std::string_view line) {
        if (load::LoadClient* client = load::LoadClient::Running()) {
            client->Log(level, line);
        } else if (level == engine::LogLevel::Error) {
            std::fprintf(stderr, "[error] %.*s\n", static_cast<int>(line.size()), line.data());
        }
    });

    const ProcessSample before = Sample();
    const double cpuBefore = ProcessCpuSeconds();
    const auto started = std::chrono::steady_clock::now();
    std::vector<Summary> finished;
    std::mutex finishedMutex;
    std::atomic<int> matchesDone{0};
    std::atomic<int> running{workers};
    std::vector<std::thread> pool;
    pool.reserve(static_cast<std::size_t>(workers));
    for (int w = 0; w < workers; ++w) {
        pool.emplace_back(RunWorker, std::cref(options), w, workers, std::ref(finished),
                          std::ref(finishedMutex), std::ref(matchesDone), std::ref(running));
    }
    ProcessSample peak = before;
    double peakHeapUsedMb = 0.0;
    std::vector<SoakRound> rounds(static_cast<std::size_t>(options.matches));
    int reported = 0;
    // RSS and threads every tenth of a second; the open files and the heap (which a soak's rounds
    // average) every second, or at each sample of a soak.
    for (int tick = 0; running.load() > 0; ++tick) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const bool everything = options.curve || tick % 10 == 0;
        const ProcessSample now = Sample(everything);
        peak.rssMb = std::max(peak.rssMb, now.rssMb);
        peak.threads = std::max(peak.threads, now.threads);
        if (!everything) {
            continue;
        }
        peak.fds = std::max(peak.fds, now.fds);
        peakHeapUsedMb = std::max(peakHeapUsedMb, now.heapUsedMb);
        const int done = matchesDone.load();
        // Once every match is over the clients wind down and are destroyed: no round of play.
        if (done < options.clients * options.matches) {
            rounds[static_cast<std::size_t>(done / options.clients)].Add(now, peakHeapUsedMb);
        }
        if (options.curve && done != reported) {
            reported = done;
            const double wall =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            std::printf("curve: matches %d, rss %.1f MB, threads %d, fds %d, heap in use %.2f MB of %.1f MB "
                        "held (peak in use so far %.1f MB), wall %.0f s\n",
                        done, now.rssMb, now.threads, now.fds, now.heapUsedMb, now.heapHeldMb, peakHeapUsedMb,
                        wall);
            std::fflush(stdout);
        }
    }
    for (std::thread& thread : pool) {
        thread.join();
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const double cpu = ProcessCpuSeconds() - cpuBefore;

    std::sort(finished.begin(), finished.end(),
              [](const Summary& a, const Summary& b) { return a.index < b.index; });
    int matches = 0, errors = 0, failed = 0;
    double clientCpu = 0.0;
    engine::FrameStageTimes stages;
    for (const Summary& client : finished) {
        stages.input += client.stages.input;
        stages.update += client.stages.update;
        stages.sequences += client.stages.sequences;
        stages.tweens += client.stages.tweens;
        stages.endOfFrame += client.stages.endOfFrame;
        stages.render += client.stages.render;
        stages.frames += client.stages.frames;
        matches += client.matches;
        errors += client.errors;
        clientCpu += client.cpu;
        if (client.exitCode != 0) {
            ++failed;
        }
        std::printf("client %d: matches %d/%d, errors %d, frames %lld, cpu %.2f s, exit %d%s%s\n",
                    client.index, client.matches, options.matches, client.errors,
                    static_cast<long long>(client.frames), client.cpu, client.exitCode,
                    client.reason.empty() ? "" : ": ", client.reason.c_str());
    }
    const double staged =
        stages.input + stages.update + stages.sequences + stages.tweens + stages.endOfFrame + stages.render;
    auto share = [staged](double part) { return staged > 0.0 ? 100.0 * part / staged : 0.0; };
    std::printf("total: frames %lld, %.3f ms each (wall time in the frame, no raster): input %.0f%%, update "
                "%.0f%%, sequences %.0f%%, tweens %.0f%%, end of frame %.0f%%, render walk %.0f%%\n",
                static_cast<long long>(stages.frames),
                stages.frames > 0 ? 1000.0 * staged / static_cast<double>(stages.frames) : 0.0,
                share(stages.input), share(stages.update), share(stages.sequences), share(stages.tweens),
                share(stages.endOfFrame), share(stages.render));
    if (options.curve) {
        PrintSoak(rounds, options.clients);
    }
    malloc_trim(0); // what the clients freed goes back to the system, so a leak would show below
    const ProcessSample after = Sample(); // every client is gone: what they opened must be closed
    const double perClientMb = (peak.rssMb - before.rssMb) / options.clients;
    std::printf(
        "total: clients %d on %d threads, matches %d of %d, failed clients %d, errors %d, wall %.1f s\n",
        options.clients, workers, matches, options.clients * options.matches, failed, errors, wall);
    std::printf("total: cpu %.2f s (%.3f s per client; frames %.3f s per client), %.2f cores busy\n", cpu,
                cpu / options.clients, clientCpu / options.clients, cpu / wall);
    std::printf("total: memory %.1f MB before, %.1f MB peak: %.2f MB per client; peak threads %d, fds %d\n",
                before.rssMb, peak.rssMb, perClientMb, peak.threads, peak.fds);
    std::printf("total: after the clients: threads %d (before %d), fds %d (before %d), memory %.1f MB\n",
                after.threads, before.threads, after.fds, before.fds, after.rssMb);
    std::fflush(stdout);

    if (removeFolder) {
        std::error_code ignored;
        std::filesystem::remove_all(options.folder, ignored);
    }
    engine::Log::SetSink({});
    return failed == 0 ? 0 : 1;
}
