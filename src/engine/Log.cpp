// The engine's log: formatting, the default stdout sink and sink replacement.
#include "engine/Log.h"

#include <cstdio>
#include <mutex>

namespace engine {

namespace {
std::mutex& SinkMutex() {
    static std::mutex mutex;
    return mutex;
}
Log::Sink& CurrentSink() {
    static Log::Sink sink;
    return sink;
}
} // namespace

std::string_view Log::LevelName(LogLevel level) {
    return level == LogLevel::Error ? "error" : "info";
}

void Log::Write(LogLevel level, fmt::string_view format, fmt::format_args args) {
    std::string line;
    try {
        line = fmt::vformat(format, args);
    } catch (const std::exception& e) {
        line = fmt::format("bad log format \"{}\": {}", std::string_view(format.data(), format.size()),
                           e.what());
        level = LogLevel::Error;
    }
    Line(level, line);
}

void Log::Line(LogLevel level, std::string_view line) {
    std::lock_guard lock(SinkMutex());
    Sink& sink = CurrentSink();
    if (sink) {
        try {
            sink(level, line);
            return;
        } catch (...) {
            // A failing sink must not take the caller down; fall back to stdout for this line.
        }
    }
    std::string text = fmt::format("[{}] {}\n", LevelName(level), line);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

Log::Sink Log::SetSink(Sink sink) {
    std::lock_guard lock(SinkMutex());
    Sink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

} // namespace engine
