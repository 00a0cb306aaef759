// Captures log lines for tests.
#include "engine/LogCapture.h"

#include <cstdio>

namespace engine {

// Collects log lines in memory by standing in as the log's sink for the object's lifetime. The
// sink appends under the mutex, and readers take the same mutex, so lines may arrive from other
// threads during a read. Captures nest, provided they are destroyed in reverse order of creation.
LogCapture::LogCapture(bool echo) : _echo(echo) {
    _previous = Log::SetSink([this](LogLevel level, std::string_view line) {
        {
            std::lock_guard lock(_mutex);
            _lines.push_back(LogLine{level, std::string(line)});
        }
        if (_echo) {
            // The line is a view that need not end in a null, hence the explicit length.
            std::fprintf(stdout, "[%s] %.*s\n", Log::LevelName(level).data(), static_cast<int>(line.size()),
                         line.data());
        }
    });
}

LogCapture::~LogCapture() {
    Log::SetSink(std::move(_previous));
}

std::vector<LogLine> LogCapture::Lines() const {
    std::lock_guard lock(_mutex);
    return _lines;
}

std::vector<std::string> LogCapture::Errors() const {
    std::vector<std::string> out;
    // Lines returns a copy and has released the non-recursive mutex by now, so it must not be
    // locked around this call.
    for (const LogLine& line : Lines()) {
        if (line.level == LogLevel::Error) {
            out.push_back(line.text);
        }
    }
    return out;
}

std::vector<std::string> LogCapture::Infos() const {
    std::vector<std::string> out;
    for (const LogLine& line : Lines()) {
        if (line.level == LogLevel::Info) {
            out.push_back(line.text);
        }
    }
    return out;
}

bool LogCapture::Contains(std::string_view fragment) const {
    std::lock_guard lock(_mutex);
    for (const LogLine& line : _lines) {
        if (line.text.find(fragment) != std::string::npos) {
            return true;
        }
    }
    return false;
}

void LogCapture::Clear() {
    std::lock_guard lock(_mutex);
    _lines.clear();
}

} // namespace engine
