// Listener bookkeeping shared by every Signal, and where listener exceptions are reported.
#include "Signal.h"

#include <algorithm>
#include <cstdio>

namespace net::schema {

namespace {

void WriteToStderr(std::string_view message) {
    std::fprintf(stderr, "state listener threw: %.*s\n", static_cast<int>(message.size()), message.data());
}

ListenerErrorHandler currentHandler = &WriteToStderr;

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

namespace detail {

void SignalCore::Remove(std::uint64_t id) {
    for (auto& slot : slots) {
        if (slot->id == id) {
            slot->alive = false;
            dirty = true;
        }
    }
    Compact();
}

void SignalCore::Compact() {
    if (depth > 0 || !dirty) {
        return; // an Invoke is walking the slots by index, or nothing to do
    }
    dirty = false;
    std::erase_if(slots, [](const std::unique_ptr<SignalSlot>& slot) { return !slot->alive; });
}

} // namespace detail

} // namespace net::schema
