// LoadClient: one autoplay client of a load run: its own backend, engine, game session, settings folder,
// room client and log, stepped frame by frame by whichever pool thread owns it.
#pragma once

#include "engine/Engine.h"
#include "engine/Log.h"

#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

namespace platform {
class Backend;
}
namespace Korvadel {
class GameSession;
}

namespace load {

struct LoadClientOptions {
    int index = 0;
    std::string server;     // HOST:PORT
    std::string folder;     // the client's own settings folder; its log and "[play]" lines go there too
    int matches = 1;        // matches to play, then the client is done
    std::uint32_t seed = 1; // the engine's Random seed
    double step = 0.1;      // seconds of frame time per frame (the clock is kept to the wall clock)
    std::string analyticsEndpoint; // Measurement Protocol collect URL; empty: analytics off
};

// Not thread-safe: one thread at a time uses a client (its engine is current on that thread while it
// runs). Create, step and destroy it on the same thread.
class LoadClient {
public:
    explicit LoadClient(LoadClientOptions options);
    ~LoadClient();
    LoadClient(const LoadClient&) = delete;
    LoadClient& operator=(const LoadClient&) = delete;

    // Runs one frame if it is due; returns when the next one is.
    std::chrono::steady_clock::time_point Step(std::chrono::steady_clock::time_point now);
    bool done() const { return _done; }

    // Called by the process's log sink for lines logged while this client runs on the calling thread.
    void Log(engine::LogLevel level, std::string_view line);
    // The client that is running on the calling thread, or nullptr.
    static LoadClient* Running();

    int index() const { return _options.index; }
    int matchesPlayed() const;
    int exitCode() const;
    std::string reason() const;
    int errors() const { return _errors; }
    double cpuSeconds() const { return _cpuSeconds; }
    std::int64_t frames() const;
    engine::FrameStageTimes stageTimes() const;

private:
    class Scope; // makes the client the running one of this thread, and measures its CPU time

    LoadClientOptions _options;
    std::ofstream _log;
    std::ofstream _report;
    std::unique_ptr<platform::Backend> _backend;
    std::unique_ptr<engine::Engine> _engine;
    std::unique_ptr<Korvadel::GameSession> _session;
    std::chrono::steady_clock::time_point _origin;
    double _originTime = 0.0;
    bool _done = false;
    bool _startFailed = false;
    std::string _startError;
    int _errors = 0;
    double _cpuSeconds = 0.0;
};

} // namespace load
