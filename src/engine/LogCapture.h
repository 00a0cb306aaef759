// Captures the log while it lives, so tests can read what was logged line by line.
#pragma once

#include "engine/Log.h"

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct LogLine {
    LogLevel level;
    std::string text;
};

// Installs itself as the log sink in its constructor and puts the previous sink back in its destructor.
// Lines are kept in order; nothing reaches stdout while a capture is installed unless `echo` is true.
class LogCapture {
public:
    explicit LogCapture(bool echo = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> Lines() const;
    std::vector<std::string> Errors() const; // texts of the error lines, in order
    std::vector<std::string> Infos() const;  // texts of the information lines, in order
    // True when some line (of any level) contains `fragment`.
    bool Contains(std::string_view fragment) const;
    void Clear();

private:
    mutable std::mutex _mutex;
    std::vector<LogLine> _lines;
    Log::Sink _previous;
    bool _echo;
};

} // namespace engine
