// engine::Event<Args...>: a list of listeners raised together (onClick, onValueChanged, game events).
#pragma once

#include "engine/Guard.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

// Identifies one listener of one event; 0 is never a valid handle.
using ListenerHandle = std::uint64_t;

// Listeners are called in the order they were added. During Invoke:
//   - a listener removed (by itself or by another listener) is not called afterwards in that raise;
//   - a listener added is not called in that raise (it is called from the next one on);
//   - each call is guarded: an exception is logged and the next listener is still called.
// Invoke may be re-entered from a listener. Not thread-safe: use it on the main thread.
template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    ListenerHandle AddListener(Listener listener) {
        ListenerHandle handle = ++_lastHandle;
        _entries.push_back(Entry{handle, std::move(listener)});
        return handle;
    }
    // Removing an unknown or already removed handle does nothing.
    void RemoveListener(ListenerHandle handle) {
        for (std::size_t i = 0; i < _entries.size(); ++i) {
            if (_entries[i].handle == handle) {
                Drop(i);
                return;
            }
        }
    }
    void RemoveAllListeners() {
        if (_raising == 0) {
            _entries.clear();
            return;
        }
        for (std::size_t i = 0; i < _entries.size(); ++i) {
            Drop(i);
        }
    }
    // Number of listeners that would be called by the next Invoke.
    std::size_t ListenerCount() const {
        std::size_t n = 0;
        for (const Entry& entry : _entries) {
            n += entry.handle != 0 ? 1 : 0;
        }
        return n;
    }

    void Invoke(Args... args) {
        const std::size_t count = _entries.size(); // listeners added from here on wait for the next raise
        ++_raising;
        for (std::size_t i = 0; i < count; ++i) {
            if (_entries[i].handle == 0) {
                continue;
            }
            // By reference: during a raise entries are only appended (a deque keeps them in place) and
            // removed ones are only marked, so the function stays alive while it runs.
            Listener& listener = _entries[i].listener;
            Guard("event listener", [&] { listener(args...); });
        }
        if (--_raising == 0 && _removedWhileRaising) {
            std::erase_if(_entries, [](const Entry& entry) { return entry.handle == 0; });
            _removedWhileRaising = false;
        }
    }

private:
    struct Entry {
        ListenerHandle handle; // 0 once removed during a raise
        Listener listener;
    };

    void Drop(std::size_t i) {
        if (_raising > 0) {
            _entries[i].handle = 0; // erased when the outermost raise ends, so indexes stay valid
            _removedWhileRaising = true;
        } else {
            _entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }

    std::deque<Entry> _entries;
    ListenerHandle _lastHandle = 0;
    int _raising = 0;
    bool _removedWhileRaising = false;
};

} // namespace engine
