// Timed sequences: the coroutine promise, the awaitables and the handle.
#include "engine/Coroutine.h"

#include "engine/CoroutineRecord.h"
#include "engine/Engine.h"
#include "engine/Guard.h"

namespace engine {

namespace {
// Records where to go on: `leaf` is what ResumeRecord resumes, and waitFrame keeps RunSequences
// from ending the wait in this same frame. The promise must already have its record.
void BeginWait(Coroutine::Handle h, detail::WaitKind kind) {
    detail::CoroutineRecord* record = h.promise().record;
    record->leaf = h;
    record->wait = kind;
    record->waitFrame = record->engine->frameCount();
}
} // namespace

std::coroutine_handle<>
Coroutine::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
    promise_type& promise = h.promise();
    detail::CoroutineRecord* record = promise.record;
    // After a failure or a stop the awaiting sequence is not resumed. Control returns to
    // ResumeRecord instead, which sees `finished` and destroys the chain from its root.
    if (promise.continuation && record != nullptr && !record->failed && !record->finished) {
        return promise.continuation; // back to the awaiting sequence, in the same step
    }
    if (record != nullptr) {
        record->finished = true;
        record->wait = detail::WaitKind::None;
    }
    return std::noop_coroutine();
}

void Coroutine::promise_type::unhandled_exception() noexcept {
    if (record != nullptr) {
        record->failed = true;
    }
    LogCurrentException("timed sequence");
}

Coroutine& Coroutine::operator=(Coroutine&& other) noexcept {
    if (this != &other) {
        if (_handle) {
            _handle.destroy();
        }
        _handle = std::exchange(other._handle, {});
    }
    return *this;
}

Coroutine::~Coroutine() {
    if (_handle) {
        _handle.destroy();
    }
}

std::coroutine_handle<> Coroutine::await_suspend(Handle awaiting) noexcept {
    promise_type& child = _handle.promise();
    // Sharing the awaiting sequence's record lets a wait inside the child suspend the pair as one
    // sequence.
    child.record = awaiting.promise().record;
    if (child.record != nullptr && child.record->finished) {
        return std::noop_coroutine(); // stopped meanwhile: stay suspended until the frame is destroyed
    }
    child.continuation = awaiting;
    if (child.record != nullptr) {
        child.record->leaf = _handle;
    }
    return _handle; // start the awaited sequence at once
}

void WaitForSeconds::await_suspend(Coroutine::Handle h) const noexcept {
    BeginWait(h, detail::WaitKind::Seconds);
    detail::CoroutineRecord* record = h.promise().record;
    // Counts from frame time, not from the clock: a 1.5 s wait begun at time 2.0 is due at 3.5.
    record->resumeTime = record->engine->time() + static_cast<double>(seconds);
}

void NextFrame::await_suspend(Coroutine::Handle h) const noexcept {
    BeginWait(h, detail::WaitKind::NextFrame);
}

void WaitUntil::await_suspend(Coroutine::Handle h) noexcept {
    BeginWait(h, detail::WaitKind::Until);
    // The predicate moves into the record because RunSequences calls it from there in later
    // frames.
    h.promise().record->until = std::move(predicate);
}

bool CoroutineHandle::IsRunning() const {
    auto record = _record.lock();
    // The lock fails once the engine has erased the record; until then `finished` gives the
    // answer.
    return record && !record->finished;
}

} // namespace engine
