// Timed sequences: C++20 coroutines owned by a component, resumed by the engine once per frame.
//
//     Coroutine GameController::SendReadyMessage() {
//         co_await WaitForSeconds{1.0f};
//         room->Send("ready");
//     }
//     ...
//     StartCoroutine(SendReadyMessage());
//
// Rules (see also Component::StartCoroutine):
//   - A sequence does nothing until started; StartCoroutine runs it synchronously up to its first wait.
//   - `co_await WaitForSeconds{s}` resumes in the first frame whose Time::time() is at least s seconds
//     after the time of the frame in which the wait began; `co_await NextFrame{}` in the next frame;
//     `co_await WaitUntil{pred}` in the first later frame in which pred() is true (checked once a frame,
//     from the next frame on). A wait never ends in the frame it began, even for 0 seconds.
//   - `co_await Other()` runs another sequence to its end (synchronously up to its first wait) and
//     then goes on; the pair counts as one sequence of the owner.
//   - Waiting sequences are resumed in the "timed sequences" step of the frame, after every Update,
//     in the order they were started.
//   - A sequence stops when its owner is destroyed or its object becomes inactive in the hierarchy,
//     and on StopCoroutine/StopAllCoroutines: its frame is destroyed and it is never resumed.
//     (Disabling just the component does not stop it.) A sequence stopped by its own step (it
//     deactivates its object) runs on to its next co_await and ends there.
//   - To wait for a sequence started by another component:
//         CoroutineHandle h = popup->StartCoroutine(popup->SetupWinner());
//         co_await WaitUntil{[h] { return !h.IsRunning(); }};
//   - An exception escaping a sequence is logged at error level and ends that sequence (and the
//     sequences awaiting it); nothing else is affected.
//   - Write sequences as member functions or free functions; never as capturing lambdas (the lambda
//     object, and so its captures, dies before the sequence resumes). Take parameters by value: a
//     reference parameter bound to a temporary dangles after the first wait.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

class Component;
class Engine;

namespace detail {
struct CoroutineRecord;
}

// The return type of a timed sequence. Move-only; owns the coroutine frame until it is started
// (or awaited), after which the engine owns it.
class Coroutine {
public:
    struct promise_type { // NOLINT(readability-identifier-naming): the name C++ coroutines require
        detail::CoroutineRecord* record = nullptr; // the started sequence this frame belongs to
        std::coroutine_handle<> continuation;      // the sequence awaiting this one, if any

        Coroutine get_return_object() { return Coroutine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Coroutine() = default;
    Coroutine(Coroutine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Coroutine& operator=(Coroutine&& other) noexcept;
    Coroutine(const Coroutine&) = delete;
    Coroutine& operator=(const Coroutine&) = delete;
    ~Coroutine();

    bool valid() const { return static_cast<bool>(_handle); }

    // Awaiting a Coroutine from another one runs it to its end.
    bool await_ready() const noexcept { return !_handle || _handle.done(); }
    std::coroutine_handle<> await_suspend(Handle awaiting) noexcept;
    void await_resume() const noexcept {}

    // Hands the frame over (used by the engine when the sequence is started).
    Handle Release() { return std::exchange(_handle, {}); }

private:
    explicit Coroutine(Handle handle) : _handle(handle) {}
    Handle _handle;
};

// co_await WaitForSeconds{1.0f}: frame time, see the rules above.
struct WaitForSeconds {
    float seconds = 0.0f;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Coroutine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// co_await NextFrame{}: resumes in the next frame's timed-sequence step.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Coroutine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// co_await WaitUntil{[this] { return ready; }}: the predicate is called once a frame (guarded; an
// exception ends the sequence) until it returns true.
//
// Not an aggregate, on purpose: GCC 12 gives `co_await Aggregate{...}` two owners of the member it
// initialises (the awaiter that await_suspend sees, and a bitwise copy destroyed with the coroutine
// frame), so a predicate that owns memory (a captured shared_ptr, or one too big for std::function's
// small buffer) was freed twice. Through a constructor the awaiter is built once, in place.
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> test) : predicate(std::move(test)) {}

    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Coroutine::Handle h) noexcept;
    void await_resume() const noexcept {}
};

// Returned by StartCoroutine: stops the sequence or tells whether it is still running. Copyable;
// a default-constructed handle refers to nothing (IsRunning() is false, Stop does nothing).
class CoroutineHandle {
public:
    CoroutineHandle() = default;
    // True until the sequence has ended, failed or been stopped.
    bool IsRunning() const;

private:
    friend class Component;
    friend class Engine;
    explicit CoroutineHandle(std::weak_ptr<detail::CoroutineRecord> record) : _record(std::move(record)) {}
    std::weak_ptr<detail::CoroutineRecord> _record;
};

// Returned by Component::Invoke; pass it to CancelInvoke to cancel just that call.
using InvokeHandle = std::uint64_t;

} // namespace engine
