// Process control for the integration tests' Colyseus server.
#include "TestServer.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts a Node.js server as a child process and sends its standard output into a pipe that a
// reader thread splits into lines. The constructor checks what it needs, spawns the child, then
// blocks until the lines with the port numbers arrive; a step that fails leaves its reason in
// _error. The reader and WaitForLine share _lines and _ended under _mutex, and _changed wakes the
// waiters. The destructor kills the child before it joins the reader.
extern char** environ;

namespace nettest {

namespace {

std::string FindInPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string paths = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    // The <= lets an empty last entry be tried: with "/usr/bin:" start reaches 9, the size, and
    // the candidate is plain "node" in the current directory. The next start is 10, which ends the
    // loop.
    while (start <= paths.size()) {
        std::size_t end = paths.find(':', start);
        if (end == std::string::npos) {
            end = paths.size();
        }
        std::filesystem::path candidate = std::filesystem::path(paths.substr(start, end - start)) / program;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
        start = end + 1;
    }
    return {};
}

} // namespace

TestServer::TestServer() {
    const std::filesystem::path root = KORVADEL_SOURCE_DIR;
    const std::filesystem::path modules = root / "server" / "node_modules";
    const std::filesystem::path script = root / "tests" / "net" / "server" / "test-server.js";
    const std::string node = FindInPath("node");
    if (node.empty()) {
        _error = "node is not on PATH: the integration tests need Node.js to run the Colyseus test server";
        return;
    }
    if (!std::filesystem::exists(modules / "colyseus")) {
        _error = "server/node_modules has no colyseus: run ./run setup (npm ci in server/) first";
        return;
    }

    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        _error = std::string("pipe failed: ") + std::strerror(errno);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "NODE_PATH=", 10) != 0) {
            env.emplace_back(*e);
        }
    }
    env.push_back("NODE_PATH=" + modules.string());
    std::vector<char*> envp;
    // Pointers are taken only once env is complete, since a later push_back could move the strings
    // and leave envp dangling.
    for (auto& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    std::string nodeArg = node;
    std::string scriptArg = script.string();
    std::string hostFlag = "--host", host = "127.0.0.1", portFlag = "--port", port = "0";
    char* argv[] = {nodeArg.data(),  scriptArg.data(), hostFlag.data(), host.data(),
                    portFlag.data(), port.data(),      nullptr};
    const int spawned = posix_spawn(&_pid, node.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        _pid = -1;
        _error = std::string("cannot start node: ") + std::strerror(spawned);
        return;
    }
    _reader = std::thread([this, fd = pipeFds[0]] { ReadOutput(fd); });

    const std::string line = WaitForLine("LISTENING ", std::chrono::seconds(20));
    if (line.empty()) {
        _error = "the test server printed no LISTENING line within 20 s";
        return;
    }
    _port = std::atoi(line.c_str() + std::strlen("LISTENING "));
    // A missing HOSTILE line costs up to a second and leaves that port 0, but it is no error.
    const std::string hostile = WaitForLine("HOSTILE ", std::chrono::seconds(1));
    _hostilePort = hostile.empty() ? 0 : std::atoi(hostile.c_str() + std::strlen("HOSTILE "));
    if (_port <= 0) {
        _error = "the test server printed a bad port: " + line;
    }
}

void TestServer::Signal(int signal) const {
    // kill with pid -1 would signal every process the user may signal, so a server that never
    // started must be skipped.
    if (_pid > 0) {
        ::kill(_pid, signal);
    }
}

TestServer::~TestServer() {
    if (_pid > 0) {
        ::kill(_pid, SIGKILL);
        int status = 0;
        ::waitpid(_pid, &status, 0);
    }
    // The reader returns only when read reports the end of the pipe or fails, so the join must
    // follow the kill. The constructor closes its own write end for the same reason.
    if (_reader.joinable()) {
        _reader.join();
    }
}

void TestServer::ReadOutput(int fd) {
    std::string pending;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        // A read can stop in mid-line: "LISTEN" stays pending until a later read brings "ING
        // 80\n". Text after the last newline is dropped when the output ends.
        pending.append(buffer, static_cast<std::size_t>(n));
        std::size_t newline;
        while ((newline = pending.find('\n')) != std::string::npos) {
            std::lock_guard lock(_mutex);
            _lines.push_back(pending.substr(0, newline));
            pending.erase(0, newline + 1);
            _changed.notify_all();
        }
    }
    ::close(fd);
    std::lock_guard lock(_mutex);
    _ended = true;
    _changed.notify_all();
}

std::string TestServer::WaitForLine(const std::string& text, std::chrono::milliseconds timeout) {
    std::unique_lock lock(_mutex);
    std::string found;
    // The scan restarts at the first line on each wake, so repeated calls with the same text
    // return the same line. Ended output stops the wait early, with found still empty.
    _changed.wait_for(lock, timeout, [&] {
        for (const auto& line : _lines) {
            if (line.find(text) != std::string::npos) {
                found = line;
                return true;
            }
        }
        return _ended;
    });
    return found;
}

} // namespace nettest
