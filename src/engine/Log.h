// The engine's log: information and error lines with fmt's numbered placeholders ("SetState {0}").
#pragma once

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

enum class LogLevel { Info, Error };

// Static log. Every line goes to one sink; the default sink writes "[info] text" or "[error] text" to
// stdout. Tests replace the sink with a LogCapture. Safe to call from any thread (the sink is called
// under a lock) and without an Engine.
class Log {
public:
    using Sink = std::function<void(LogLevel level, std::string_view line)>;

    // Log::Info("SetState {0}", name). A format error is itself logged instead of throwing.
    template <class... Args>
    static void Info(fmt::format_string<Args...> format, Args&&... args) {
        Write(LogLevel::Info, static_cast<fmt::string_view>(format), fmt::make_format_args(args...));
    }
    template <class... Args>
    static void Error(fmt::format_string<Args...> format, Args&&... args) {
        Write(LogLevel::Error, static_cast<fmt::string_view>(format), fmt::make_format_args(args...));
    }
    // For a format text only known at run time (it is checked when the line is written).
    static void Write(LogLevel level, fmt::string_view format, fmt::format_args args);
    // Writes a finished line.
    static void Line(LogLevel level, std::string_view line);

    // Replaces the sink and returns the previous one. An empty sink restores the default.
    static Sink SetSink(Sink sink);
    // "info" or "error".
    static std::string_view LevelName(LogLevel level);
};

} // namespace engine
