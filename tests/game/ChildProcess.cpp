// ChildProcess: fork, exec, a pipe read by a thread, and bounded waits.
#include "ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace Korvadel::Testing {

ChildProcess::ChildProcess(std::vector<std::string> argv, bool withInput) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    }
    int inputEnds[2] = {-1, -1};
    if (withInput && pipe(inputEnds) != 0) {
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    }
    std::vector<char*> args;
    for (std::string& arg : argv) {
        args.push_back(arg.data());
    }
    args.push_back(nullptr);
    _pid = fork();
    if (_pid < 0) {
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    }
    if (_pid == 0) {
        // A group of its own: a child stopped by a test (SIGSTOP) must not leave the test's own group
        // orphaned with a stopped member, which the kernel answers with SIGHUP to all of it.
        setpgid(0, 0);
        if (withInput) {
            dup2(inputEnds[0], STDIN_FILENO);
            close(inputEnds[0]);
            close(inputEnds[1]);
        }
        dup2(pipeEnds[1], STDOUT_FILENO);
        dup2(pipeEnds[1], STDERR_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    _output = pipeEnds[0];
    if (withInput) {
        close(inputEnds[0]);
        _input = inputEnds[1];
    }
    _reader = std::thread([this] { ReadOutput(); });
}

void ChildProcess::Write(const std::string& text) {
    std::size_t written = 0;
    while (_input >= 0 && written < text.size()) {
        const ssize_t n = write(_input, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        written += static_cast<std::size_t>(n);
    }
}

ChildProcess::~ChildProcess() {
    if (_input >= 0) {
        close(_input); // a child that reads its commands there ends with them
    }
    if (!WaitForExit(std::chrono::milliseconds(0))) {
        kill(_pid, SIGTERM);
        if (!WaitForExit(std::chrono::seconds(5))) {
            kill(_pid, SIGKILL);
            WaitForExit(std::chrono::seconds(5));
        }
    }
    if (_reader.joinable()) {
        _reader.join();
    }
    close(_output);
}

void ChildProcess::Signal(int signal) {
    // Checks for an exit first, because a reaped process's id may already belong to another
    // process.
    if (!WaitForExit(std::chrono::milliseconds(0))) {
        kill(_pid, signal);
    }
}

void ChildProcess::ReadOutput() {
    std::string pending;
    char buffer[4096];
    while (true) {
        const ssize_t n = read(_output, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        // A read can stop in the middle of a line. With "ab\ncd" the line "ab" is stored and "cd"
        // waits for the next read, so a stamp tells when the line was completed.
        pending.append(buffer, static_cast<std::size_t>(n));
        std::size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            std::lock_guard lock(_mutex);
            _lines.push_back({pending.substr(0, end), std::chrono::steady_clock::now()});
            pending.erase(0, end + 1);
            _changed.notify_all();
        }
    }
    std::lock_guard lock(_mutex);
    // Keeps a last line that had no newline. It is added under the same lock as the end flag, so a
    // waiter that sees the flag sees this line too.
    if (!pending.empty()) {
        _lines.push_back({pending, std::chrono::steady_clock::now()});
    }
    _outputEnded = true;
    _changed.notify_all();
}

std::optional<OutputLine> ChildProcess::WaitForLine(const std::function<bool(const std::string&)>& match,
                                                    std::chrono::milliseconds timeout) {
    std::unique_lock lock(_mutex);
    // Starts from the oldest stored line, so output that came before the call counts, and
    // repeating a call finds the same line again. `match` runs with the mutex held and must not
    // call Lines().
    std::size_t checked = 0;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        for (; checked < _lines.size(); ++checked) {
            if (match(_lines[checked].text)) {
                return _lines[checked];
            }
        }
        if (_outputEnded || _changed.wait_until(lock, deadline) == std::cv_status::timeout) {
            // One last look at lines that arrived just as the wait timed out.
            for (; checked < _lines.size(); ++checked) {
                if (match(_lines[checked].text)) {
                    return _lines[checked];
                }
            }
            return std::nullopt;
        }
    }
}

std::optional<int> ChildProcess::WaitForExit(std::chrono::milliseconds timeout) {
    if (_exitCode) {
        return _exitCode;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        int status = 0;
        const pid_t done = waitpid(_pid, &status, WNOHANG);
        if (done == _pid) {
            _exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            // What it wrote last may still be in the pipe: Lines() holds all of it once this returns
            // (a program of its own still holding the pipe open is waited for ten seconds at most).
            std::unique_lock lock(_mutex);
            _changed.wait_for(lock, std::chrono::seconds(10), [this] { return _outputEnded; });
            return _exitCode;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        // Polling a child's exit has no blocking form with a timeout; this is a hang guard, not a race.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::vector<OutputLine> ChildProcess::Lines() const {
    // Returns a copy, a snapshot the caller can read while the reader thread goes on adding lines.
    std::lock_guard lock(_mutex);
    return _lines;
}

} // namespace Korvadel::Testing
