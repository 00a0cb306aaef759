// LoadClient: building, stepping and ending one client of a load run.
#include "LoadClient.h"

#include "engine/Engine.h"
#include "engine/SceneManager.h"
#include "game/scenes/GameSession.h"
#include "platform/HeadlessBackend.h"

#include <fmt/format.h>

#include <ctime>
#include <exception>
#include <filesystem>

namespace load {

namespace {

// Builds one autoplay client, runs its frames against the wall clock and tears it down.
// Construction, each frame and destruction happen inside a Scope, which marks the client as the
// running one of this thread and charges it the thread's CPU time. A log sink can ask Running()
// for that client and hand it the line. After a failed start or a quit request the client is done,
// and Step runs no more frames.
thread_local LoadClient* tRunning = nullptr;

// Counts only the calling thread's CPU time, so two readings can be subtracted only when both come
// from the same thread. 2 s and 500,000,000 ns give 2.5.
double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

} // namespace

class LoadClient::Scope {
public:
    explicit Scope(LoadClient& client) : _client(client), _outer(tRunning), _start(ThreadCpuSeconds()) {
        tRunning = &client;
    }
    // Puts back the client that was running before, not nullptr, so scopes can nest.
    ~Scope() {
        _client._cpuSeconds += ThreadCpuSeconds() - _start;
        tRunning = _outer;
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    LoadClient& _client;
    LoadClient* _outer;
    double _start;
};

LoadClient::LoadClient(LoadClientOptions options) : _options(std::move(options)) {
    Scope scope(*this);
    std::filesystem::create_directories(_options.folder);
    _log.open(std::filesystem::path(_options.folder) / "client.log");
    _report.open(std::filesystem::path(_options.folder) / "play.txt");
    try {
        auto backend = std::make_unique<platform::HeadlessBackend>(_options.step);
        // Nobody looks at a load client: its frames are laid out and never rastered, and nobody reads
        // which sounds it played.
        backend->SetRasterEnabled(false);
        backend->soundRecord().SetKeptEvents(0);
        _backend = std::move(backend);
        // An Error line logged here while the client runs can come back through the sink to Log(),
        // which adds it to the client's error count.
        _backend->SetErrorHandler([](const std::string& message) { engine::Log::Error("{0}", message); });
        engine::EngineConfig config;
        config.backend = _backend.get();
        config.fixedStep = _options.step;
        config.settingsDir = _options.folder;
        config.seed = _options.seed;
        _engine = std::make_unique<engine::Engine>(config);

        Korvadel::GameSessionOptions game;
        game.server = _options.server;
        game.headless = true;
        game.autoplay = true;
        game.nickname = fmt::format("Load{0}", _options.index);
        game.matches = _options.matches;
        game.settingsDir = _options.folder;
        game.analyticsEndpoint = _options.analyticsEndpoint;
        game.paced = false; // the pool thread keeps every client's clock to the wall clock
        game.report = &_report;
        _session = std::make_unique<Korvadel::GameSession>(game);
        engine::SceneManager::LoadScene(_session->Start());
    } catch (const std::exception& e) {
        // Being done from the start keeps Step away from _engine, which is still null if the
        // backend or the engine threw.
        _startFailed = true;
        _startError = e.what();
        engine::Log::Error("the client could not start: {0}", e.what());
        _done = true;
    }
    // Taken after the build, so the time spent starting does not count as frames already late.
    _origin = std::chrono::steady_clock::now();
}

LoadClient::~LoadClient() {
    Scope scope(*this);
    // The engine first: the scene objects reach the session's assets until they are destroyed.
    _engine.reset();
    _session.reset();
    // Last, because the engine was given this backend as a raw pointer.
    _backend.reset();
}

LoadClient* LoadClient::Running() {
    return tRunning;
}

void LoadClient::Log(engine::LogLevel level, std::string_view line) {
    if (level == engine::LogLevel::Error) {
        // Counted before the file check, so errors add up even when the log could not be opened.
        ++_errors;
    }
    if (_log.is_open()) {
        _log << '[' << engine::Log::LevelName(level) << "] " << line << '\n';
    }
}

std::chrono::steady_clock::time_point LoadClient::Step(std::chrono::steady_clock::time_point now) {
    using Clock = std::chrono::steady_clock;
    // Wall time at which the engine's clock is reached: with 0.3 s of engine time, 300 ms after
    // _origin. A late client gets a time already past and catches up one frame per call.
    auto due = [this] {
        return _origin + std::chrono::duration_cast<Clock::duration>(
                             std::chrono::duration<double>(_engine->time() - _originTime));
    };
    if (_done) {
        return Clock::time_point::max();
    }
    if (due() > now) {
        return due();
    }
    {
        Scope scope(*this);
        _engine->RunFrame();
        if (_engine->quitRequested()) {
            _done = true;
            _log.flush();
            _report.flush();
            return Clock::time_point::max();
        }
    }
    return due();
}

int LoadClient::matchesPlayed() const {
    return _session ? _session->result().matchesPlayed : 0;
}

int LoadClient::exitCode() const {
    if (_startFailed) {
        return 1;
    }
    // A session that never finished counts as a failure, whatever exit code its result holds.
    if (!_session || !_session->result().finished) {
        return 1;
    }
    return _session->result().exitCode;
}

std::string LoadClient::reason() const {
    if (_startFailed) {
        return _startError;
    }
    if (!_session) {
        return "not started";
    }
    if (!_session->result().finished) {
        return "did not finish";
    }
    return _session->result().reason;
}

engine::FrameStageTimes LoadClient::stageTimes() const {
    return _engine ? _engine->stageTimes() : engine::FrameStageTimes{};
}

std::int64_t LoadClient::frames() const {
    return _engine ? _engine->frameCount() : 0;
}

} // namespace load
