// The one I/O thread of a client: an io_context run on its own thread, shared by its sockets.
#pragma once

#include <memory>

namespace boost::asio {
class io_context;
}

namespace net {

// The thread starts with the first Start() and runs until the IoThread is destroyed. Destruction
// waits for the sockets' pending operations to end (their owners abort them first) and stops the
// loop after 2 s at the latest, so it never hangs on a peer.
class IoThread {
public:
    IoThread();
    ~IoThread();
    IoThread(const IoThread&) = delete;
    IoThread& operator=(const IoThread&) = delete;

    boost::asio::io_context& Context();
    void Start(); // later calls do nothing

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace net
