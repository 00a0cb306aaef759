// Listener lists for state notifications, with subscriptions that are safe to drop at any time.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace net::schema {

// Receives the message of an exception a state listener threw. The default writes it to stderr.
using ListenerErrorHandler = void (*)(std::string_view message);

// Replaces the handler for every Signal; nullptr restores the default. Not thread-safe: set it at
// start-up, before any decoding.
void SetListenerErrorHandler(ListenerErrorHandler handler);

// Passes a listener's exception message to the current handler. Never throws.
void ReportListenerError(std::string_view message) noexcept;

namespace detail {
struct SignalSlot {
    std::uint64_t id = 0;
    bool alive = true;
    virtual ~SignalSlot() = default;
};
struct SignalCore {
    std::vector<std::unique_ptr<SignalSlot>> slots;
    std::uint64_t lastId = 0;
    int depth = 0;                         // nested Invoke calls walking `slots` by index
    bool dirty = false;                    // some slot is dead and waits for Compact
    std::shared_ptr<SignalCore> keepAlive; // set when the Signal dies during an Invoke
    virtual ~SignalCore() = default;
    void Remove(std::uint64_t id);
    void Compact();
};
} // namespace detail

// Ends one listener's subscription when destroyed or on Unsubscribe(). Movable, not copyable. It
// may outlive the Signal it came from (then it does nothing), and it may be dropped from inside the
// listener it controls.
class Subscription {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<detail::SignalCore> core, std::uint64_t id)
        : _core(std::move(core)), _id(id) {}
    Subscription(Subscription&& other) noexcept
        : _core(std::move(other._core)), _id(std::exchange(other._id, 0)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Unsubscribe();
            _core = std::move(other._core);
            _id = std::exchange(other._id, 0);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Unsubscribe(); }

    void Unsubscribe() {
        if (auto core = _core.lock()) {
            core->Remove(_id);
        }
        _core.reset();
        _id = 0;
    }
    // Lets the listener live as long as the Signal, with no way to remove it later.
    void Release() {
        _core.reset();
        _id = 0;
    }

private:
    std::weak_ptr<detail::SignalCore> _core;
    std::uint64_t _id = 0;
};

// An ordered list of listeners. Listeners run in the order they were added. A listener may add or
// remove listeners (itself included) during Invoke: a removed one is not called again, an added one
// runs from the next Invoke on. An exception a listener throws is caught, reported through
// ReportListenerError, and the remaining listeners still run.
//
//     Subscription sub = state.players.OnAdd.Subscribe([](const std::string& key, PlayerState& p) {...});
//     auto id = record.OnChange.AddListener(handler);  ... record.OnChange.RemoveListener(id);
template <class... Args>
class Signal {
public:
    using Handler = std::function<void(Args...)>;
    using ListenerId = std::uint64_t; // 0 is never a valid id

    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    ~Signal() {
        if (_core && _core->depth > 0) {
            _core->keepAlive = _core; // a listener destroyed this Signal: the running Invoke frees it
        }
    }

    // Adds a listener that stays until RemoveListener(id) or RemoveAllListeners().
    ListenerId AddListener(Handler handler) {
        if (!_core) {
            _core = std::make_shared<detail::SignalCore>(); // only signals with listeners cost memory
        }
        auto slot = std::make_unique<Slot>();
        slot->id = ++_core->lastId;
        slot->handler = std::move(handler);
        _core->slots.push_back(std::move(slot));
        return _core->lastId;
    }
    // Adds a listener that is removed when the returned subscription goes away.
    [[nodiscard]] Subscription Subscribe(Handler handler) {
        ListenerId id = AddListener(std::move(handler));
        return Subscription(_core, id);
    }
    // Unknown ids are ignored.
    void RemoveListener(ListenerId id) {
        if (_core) {
            _core->Remove(id);
        }
    }
    void RemoveAllListeners() {
        if (!_core) {
            return;
        }
        for (auto& slot : _core->slots) {
            slot->alive = false;
        }
        _core->dirty = true;
        _core->Compact();
    }
    bool HasListeners() const {
        if (!_core) {
            return false;
        }
        for (const auto& slot : _core->slots) {
            if (slot->alive) {
                return true;
            }
        }
        return false;
    }

    void Invoke(Args... args) const {
        if (!_core || _core->slots.empty()) {
            return;
        }
        // A listener may destroy this Signal (with its owner): only `core` is used past a call, and
        // slots are neither freed nor moved while depth > 0.
        detail::SignalCore* core = _core.get();
        ++core->depth;
        const std::size_t count = core->slots.size();
        for (std::size_t i = 0; i < count; ++i) {
            detail::SignalSlot* slot = core->slots[i].get();
            if (!slot->alive) {
                continue;
            }
            try {
                static_cast<Slot*>(slot)->handler(args...);
            } catch (const std::exception& e) {
                ReportListenerError(e.what());
            } catch (...) {
                ReportListenerError("unknown exception");
            }
        }
        if (--core->depth == 0 && core->keepAlive) {
            std::shared_ptr<detail::SignalCore> last = std::move(core->keepAlive); // frees the core
            return;
        }
        if (core->dirty) {
            core->Compact();
        }
    }

private:
    struct Slot : detail::SignalSlot {
        Handler handler;
    };
    std::shared_ptr<detail::SignalCore> _core;
};

} // namespace net::schema
