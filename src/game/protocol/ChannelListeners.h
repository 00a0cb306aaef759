// ChannelListeners<L>: the ordered listener list shared by GameEvent and NetworkEvent, raised from the
// last listener to the first.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace Korvadel::Scripts::NotificationSystem {

// Listeners are raw pointers to components that take themselves off the list when they become
// inactive or are destroyed. Raise walks by position from the end to the start over the length read
// when it began: listeners registered during a raise are not called by it. A listener unregistered
// during a raise (by itself or by another one) leaves a hole that is skipped and closed when the
// outermost raise ends, so no listener is skipped, called twice, or called after it left.
template <class Listener>
class ChannelListeners {
public:
    // Appends; the same listener may be on the list more than once.
    void Register(Listener* listener) { _listeners.push_back(listener); }

    // Removes the first occurrence, if any.
    void Unregister(Listener* listener) {
        auto it = std::find(_listeners.begin(), _listeners.end(), listener);
        if (it == _listeners.end()) {
            return;
        }
        if (_raising > 0) {
            *it = nullptr;
            _holes = true;
        } else {
            _listeners.erase(it);
        }
    }

    // Number of listeners on the list (each occurrence counts).
    std::size_t Count() const {
        return static_cast<std::size_t>(std::count_if(_listeners.begin(), _listeners.end(),
                                                      [](const Listener* l) { return l != nullptr; }));
    }
    bool Contains(const Listener* listener) const {
        return std::find(_listeners.begin(), _listeners.end(), listener) != _listeners.end();
    }

    // Calls `call(listener)` for each listener, last first.
    template <class Call>
    void Raise(Call&& call) {
        ++_raising;
        for (std::size_t i = _listeners.size(); i-- > 0;) {
            if (Listener* listener = _listeners[i]) {
                call(*listener);
            }
        }
        if (--_raising == 0 && _holes) {
            std::erase(_listeners, nullptr);
            _holes = false;
        }
    }

private:
    std::vector<Listener*> _listeners;
    int _raising = 0;
    bool _holes = false;
};

} // namespace Korvadel::Scripts::NotificationSystem
