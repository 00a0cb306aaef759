// Starts tests/net/server/test-server.js with node on a free 127.0.0.1 port and reads its output.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace nettest {

class TestServer {
public:
    // Starts the server and waits until it listens. On failure Error() says why (node missing,
    // server/node_modules missing, no "LISTENING" line within the timeout).
    TestServer();
    ~TestServer(); // kills the process and reaps it

    bool Ok() const { return _error.empty(); }
    const std::string& Error() const { return _error; }
    int Port() const { return _port; }
    // The hostile matchmaking server's port (see test-server.js).
    int HostilePort() const { return _hostilePort; }
    // Sends the signal to the server process (SIGSTOP freezes it, SIGKILL ends it at once).
    void Signal(int signal) const;
    std::string Endpoint() const { return "ws://127.0.0.1:" + std::to_string(_port); }

    // Waits for an output line containing `text` (lines already printed count); returns it, or ""
    // after the timeout.
    std::string WaitForLine(const std::string& text,
                            std::chrono::milliseconds timeout = std::chrono::seconds(5));

private:
    void ReadOutput(int fd);

    pid_t _pid = -1;
    int _port = 0;
    int _hostilePort = 0;
    std::string _error;
    std::thread _reader;
    std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<std::string> _lines;
    bool _ended = false;
};

} // namespace nettest
