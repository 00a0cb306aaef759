// Where the exceptions state listeners throw are reported.
#include "Signal.h"

#include <cstdio>

namespace net::schema {

namespace {

void WriteToStderr(std::string_view message) {
    std::fprintf(stderr, "state listener threw: %.*s\n", static_cast<int>(message.size()), message.data());
}

// Per thread: each client of a process that runs many decodes (and reports) on the thread that steps it.
thread_local ListenerErrorHandler currentHandler = &WriteToStderr;

} // namespace

void SetListenerErrorHandler(ListenerErrorHandler handler) {
    currentHandler = handler != nullptr ? handler : &WriteToStderr;
}

void ReportListenerError(std::string_view message) noexcept {
    try {
        currentHandler(message);
    } catch (...) {
        // A failing error handler must not take the notification round down with it.
    }
}

} // namespace net::schema
