// A client's I/O thread.
#include "IoThread.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <chrono>
#include <cstdio>
#include <future>
#include <optional>
#include <thread>

namespace net {

// Runs one io_context on a single thread: Start() installs a work guard, so run() does not return
// while idle, and launches the loop; the destructor releases the guard, waits on the promise the
// loop sets when it ends, and joins. An IoThread that was never started has no joinable thread,
// and its destructor returns at once.
struct IoThread::Impl {
    boost::asio::io_context io;
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work;
    std::thread thread;
    std::promise<void> stopped;
};

IoThread::IoThread() : _impl(std::make_unique<Impl>()) {}

IoThread::~IoThread() {
    Impl* impl = _impl.get();
    if (!impl->thread.joinable()) {
        return;
    }
    impl->work.reset();
    auto stopped = impl->stopped.get_future();
    if (stopped.wait_for(std::chrono::seconds(2)) != std::future_status::ready) {
        impl->io.stop();
    }
    impl->thread.join();
}

boost::asio::io_context& IoThread::Context() {
    return _impl->io;
}

void IoThread::Start() {
    Impl* impl = _impl.get();
    if (impl->thread.joinable()) {
        return;
    }
    impl->work.emplace(impl->io.get_executor());
    impl->thread = std::thread([impl] {
        for (;;) {
            try {
                // After a handler's exception run() may be called again without restart(), so only
                // a normal return leaves the loop.
                impl->io.run();
                break;
            } catch (const std::exception& e) {
                // A handler threw: report it and keep serving the other sockets.
                std::fprintf(stderr, "net: socket thread: %s\n", e.what());
            }
        }
        impl->stopped.set_value();
    });
}

} // namespace net
