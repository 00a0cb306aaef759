// CoroutineRecord: the engine's bookkeeping of one started timed sequence (internal to the engine).
#pragma once

#include "engine/Coroutine.h"

#include <cstdint>
#include <functional>

namespace engine::detail {

enum class WaitKind { None, NextFrame, Seconds, Until };

// Owned by the engine's sequence list through a shared_ptr (CoroutineHandle watches it). `root` is the
// started coroutine; `leaf` the innermost awaited one, which is what gets resumed.
struct CoroutineRecord {
    Engine* engine = nullptr;
    Component* owner = nullptr;
    Coroutine::Handle root;
    std::coroutine_handle<> leaf;
    WaitKind wait = WaitKind::None;
    std::int64_t waitFrame = 0; // frame in which the wait began; it ends in a later frame
    double resumeTime = 0.0;    // Seconds: resume when Time::time() reaches this
    std::function<bool()> until;
    bool running = false;  // inside resume()
    bool finished = false; // returned, failed or stopped: never resumed again
    bool failed = false;   // an exception escaped

    ~CoroutineRecord() {
        if (root) {
            root.destroy();
        }
    }
};

} // namespace engine::detail
