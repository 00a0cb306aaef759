// ScaleOut: Redis, the proxy, and the free ports they listen on.
#include "ScaleOut.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

using namespace std::chrono_literals;

namespace Korvadel::Testing {

// The zeroed address asks bind for port 0, which makes the kernel pick a free port, and
// getsockname then reads back which one it was. The probe is closed before returning, so the
// process started next can bind the same number.
int FreePort() {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(probe);
    // Still 0 when bind or getsockname failed.
    return port;
}

// Judged by the shell's exit status: 0 when the program ran, 127 when the shell cannot find it.
bool HaveRedis() {
    return std::system("redis-server --version > /dev/null 2>&1") == 0;
}

std::unique_ptr<ChildProcess> StartRedis(int port) {
    auto redis = std::make_unique<ChildProcess>(
        std::vector<std::string>{"redis-server", "--port", std::to_string(port), "--bind", "127.0.0.1",
                                 "--save", "", "--appendonly", "no"});
    // Redis logs this line once it takes connections, so a server started after this can connect
    // at once.
    const bool ready =
        redis
            ->WaitForLine(
                [](const std::string& line) { return line.find("Ready to accept") != std::string::npos; },
                20s)
            .has_value();
    return ready ? std::move(redis) : nullptr;
}

std::unique_ptr<ChildProcess> StartProxy(int port, const std::string& presence) {
    // env sets the variables for this child alone and then turns into node within the same
    // process, so a signal sent to the child reaches the proxy itself.
    std::vector<std::string> argv = {"env", "PORT=" + std::to_string(port), "IP=127.0.0.1"};
    argv.push_back("REDIS_URL=" + presence);
    argv.push_back("node");
    std::string script = KORVADEL_SOURCE_DIR; // appended to, not added: GCC 12 sees a false overflow there
    script += "/server/node_modules/@colyseus/proxy/bin/proxy";
    argv.push_back(std::move(script));
    auto proxy = std::make_unique<ChildProcess>(std::move(argv));
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
        const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        bool answered = false;
        if (::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            const std::string request = "GET / HTTP/1.0\r\n\r\n";
            char reply[64] = {};
            // A successful connect shows only that something listens; the status shows that
            // requests are routed. Reading at most 63 bytes into the zeroed 64 keeps the
            // terminator that std::string(reply) needs.
            answered = ::write(probe, request.data(), request.size()) > 0 && ::read(probe, reply, 63) > 0 &&
                       std::string(reply).find(" 404") != std::string::npos;
        }
        ::close(probe);
        if (answered) {
            return proxy;
        }
        std::this_thread::sleep_for(100ms);
    }
    return nullptr;
}

} // namespace Korvadel::Testing
