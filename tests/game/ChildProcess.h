// ChildProcess: a program run by a test, with its stdout and stderr read line by line as they come
// (each line stamped with the time it arrived), bounded waits, and a kill when the test is done.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Korvadel::Testing {

struct OutputLine {
    std::string text;
    std::chrono::steady_clock::time_point arrived;
};

// The lines as one text, each ended by a newline: what a failing assertion prints of a child's output.
inline std::string Dump(const std::vector<OutputLine>& lines) {
    std::string text;
    for (const OutputLine& line : lines) {
        text += line.text + "\n";
    }
    return text;
}

class ChildProcess {
public:
    // Starts `argv[0]` (searched on PATH) with the arguments; throws std::runtime_error when it cannot.
    // With `withInput` its stdin is a pipe that Write feeds; otherwise it inherits the test's.
    explicit ChildProcess(std::vector<std::string> argv, bool withInput = false);
    // Kills the process (SIGTERM, then SIGKILL) if it still runs, and reaps it.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Waits until some line satisfies `match` (or the output ends, or `timeout` passes) and returns
    // that line.
    std::optional<OutputLine> WaitForLine(const std::function<bool(const std::string&)>& match,
                                          std::chrono::milliseconds timeout);
    // Waits for the process to exit, and then for the end of its output; its exit code, or nothing when
    // it is still running at `timeout` (a killed process reports 128 + the signal).
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout);
    // Sends `signal` (SIGINT, SIGKILL, ...) to the process if it still runs.
    void Signal(int signal);
    // Writes `text` to the process's stdin (withInput only).
    void Write(const std::string& text);
    // Every line so far.
    std::vector<OutputLine> Lines() const;

private:
    void ReadOutput();

    int _pid = -1;
    int _output = -1;
    int _input = -1;
    std::thread _reader;
    mutable std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<OutputLine> _lines;
    bool _outputEnded = false;
    std::optional<int> _exitCode;
};

} // namespace Korvadel::Testing
