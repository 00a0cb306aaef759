// Listener lists for state notifications, with subscriptions that are safe to drop at any time.
#pragma once

#include "Recycler.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <string_view>
#include <utility>

namespace net::schema {

// Receives the message of an exception a state listener threw. The default writes it to stderr.
using ListenerErrorHandler = void (*)(std::string_view message);

// Replaces the handler for every Signal invoked on the calling thread; nullptr restores the default.
void SetListenerErrorHandler(ListenerErrorHandler handler);

// Passes a listener's exception message to the current handler. Never throws.
void ReportListenerError(std::string_view message) noexcept;

namespace detail {

// What a Subscription reaches of a listener list: removing its one listener, and its share in
// keeping the list's memory. The counts are plain integers: a Signal, its listeners and its
// subscriptions are used on one thread (the one that decodes the tree).
class SignalCore {
public:
    SignalCore(const SignalCore&) = delete;
    SignalCore& operator=(const SignalCore&) = delete;

    virtual void Remove(std::uint64_t id) = 0;
    // True once the Signal is gone and its listeners destroyed: nothing is left to remove.
    bool Closed() const { return _closed; }
    void Retain() { ++_refs; }
    // The last reference (the Signal's or a Subscription's) frees the memory.
    void Release() noexcept {
        if (--_refs == 0) {
            Free();
        }
    }

protected:
    SignalCore() = default;
    ~SignalCore() = default;
    virtual void Free() noexcept = 0;

    std::uint32_t _refs = 1; // the Signal's (until its listeners are destroyed), one per Subscription
    bool _closed = false;
};

// The listeners of one Signal, created with its first listener in a single recycled block that also
// holds the first InlineSlots slots. Further slots live in chunks linked at the end, so a slot never
// moves while an Invoke may be running it: listeners added during an Invoke are appended after the
// ones it walks, removed ones are only marked (id 0), and the list is compacted once no Invoke runs.
template <class... Args>
class SignalList final : public SignalCore {
public:
    using Handler = std::function<void(Args...)>;

    static SignalList* Make() {
        void* memory = RecycledAllocate(sizeof(SignalList));
        return ::new (memory) SignalList;
    }

    SignalList(const SignalList&) = delete;
    SignalList& operator=(const SignalList&) = delete;

    std::uint64_t Add(Handler&& handler) {
        if (_size == _capacity) {
            Grow();
        }
        ::new (static_cast<void*>(At(_size))) Slot{std::move(handler), ++_lastId};
        ++_size;
        ++_live;
        return _lastId;
    }

    void Remove(std::uint64_t id) override {
        if (id == 0 || _closed) {
            return;
        }
        // Ids grow with the position, so the search stops at the first larger one.
        ForEach([this, id](Slot& slot) {
            if (slot.id == id) {
                slot.id = 0;
                --_live;
                _dirty = true;
                return false;
            }
            return slot.id < id;
        });
        Compact();
    }

    void RemoveAll() {
        ForEach([](Slot& slot) {
            slot.id = 0;
            return true;
        });
        _live = 0;
        _dirty = true;
        Compact();
    }

    bool HasLive() const { return _live > 0; }
    bool Empty() const { return _size == 0; }

    // Runs the listeners present when it starts. A listener may destroy the Signal that owns this
    // list: past that point only this list is used, and it stays until the outermost Invoke ends.
    void Invoke(Args&... args) {
        ++_depth;
        const std::size_t size = _size;
        CallEach(_first.slots, std::min(size, InlineSlots), args...);
        if (size > InlineSlots) [[unlikely]] {
            std::size_t remaining = size - InlineSlots;
            for (Chunk* chunk = _first.next; remaining > 0; chunk = chunk->next) {
                const std::size_t count = std::min(remaining, chunk->capacity);
                remaining -= count;
                CallEach(chunk->slots, count, args...);
            }
        }
        if (--_depth == 0 && (_dirty || _orphaned)) [[unlikely]] {
            Settle();
        }
    }

    // The Signal goes: its listeners are destroyed now, or by the last Invoke (or tidy-up) running
    // on the list when a listener destroyed it.
    void SignalGone() {
        if (_depth > 0) {
            _orphaned = true;
            return;
        }
        Close();
    }

private:
    struct Slot {
        Handler handler;
        std::uint64_t id; // 0 once removed
    };
    struct Chunk {
        Chunk* next;
        Slot* slots;
        std::size_t capacity;
    };
    static constexpr std::size_t InlineSlots = 2;
    static constexpr std::size_t ChunkHeader =
        (sizeof(Chunk) + alignof(Slot) - 1) / alignof(Slot) * alignof(Slot);
    static_assert(alignof(Slot) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__ && alignof(Chunk) <= alignof(Slot));

    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-member-init): the slot storage stays raw on purpose
    SignalList() {} // user-provided, so that the slot storage is left uninitialised
    ~SignalList() = default;

    void Free() noexcept override { Destroy(); }
    void Destroy() noexcept {
        this->~SignalList();
        RecycledFree(this, sizeof(SignalList));
    }

    // Destroys every listener and gives up the Signal's reference. Subscriptions can no longer
    // remove anything, so a listener's destructor cannot reach the list.
    void Close() {
        _closed = true;
        if (_first.next == nullptr) [[likely]] {
            // Every slot is inline (a record's or map's few listeners): no chunks to walk or free.
            Slot* slots = reinterpret_cast<Slot*>(_inline);
            for (std::size_t i = 0, size = _size; i < size; ++i) {
                slots[i].~Slot();
            }
        } else {
            ForEach([](Slot& slot) {
                slot.~Slot();
                return true;
            });
            for (Chunk* chunk = _first.next; chunk != nullptr;) {
                Chunk* next = chunk->next;
                ::operator delete(chunk);
                chunk = next;
            }
            _first.next = nullptr;
            _capacity = InlineSlots;
        }
        _size = 0;
        _live = 0;
        // Release() without its virtual call: this list is the final type.
        if (--_refs == 0) {
            Destroy(); // frees this list
        }
    }

    // Calls the slots[0, count) not removed.
    static void CallEach(Slot* slots, std::size_t count, Args&... args) {
        for (Slot *slot = slots, *end = slots + count; slot != end; ++slot) {
            if (slot->id == 0) {
                continue;
            }
            try {
                slot->handler(args...);
            } catch (const std::exception& e) {
                ReportListenerError(e.what());
            } catch (...) {
                ReportListenerError("unknown exception");
            }
        }
    }

    Slot* At(std::size_t index) {
        Chunk* chunk = &_first;
        while (index >= chunk->capacity) {
            index -= chunk->capacity;
            chunk = chunk->next;
        }
        return chunk->slots + index;
    }

    // Calls visit(slot) on every slot in order while it returns true.
    template <class Visit>
    void ForEach(Visit visit) {
        std::size_t remaining = _size;
        for (Chunk* chunk = &_first; remaining > 0; chunk = chunk->next) {
            const std::size_t count = std::min(remaining, chunk->capacity);
            for (std::size_t i = 0; i < count; ++i) {
                if (!visit(chunk->slots[i])) {
                    return;
                }
            }
            remaining -= count;
        }
    }

    void Grow() {
        const std::size_t capacity = std::max<std::size_t>(4, _capacity);
        void* memory = ::operator new(ChunkHeader + capacity * sizeof(Slot));
        auto* chunk = ::new (memory)
            Chunk{nullptr, reinterpret_cast<Slot*>(static_cast<std::byte*>(memory) + ChunkHeader), capacity};
        Chunk* last = &_first;
        while (last->next != nullptr) {
            last = last->next;
        }
        last->next = chunk;
        _capacity += capacity;
    }

    // Drops removed slots once no Invoke walks them, keeping the order of the others. A removed
    // listener's destructor may call back into this list (add, remove, even destroy the Signal),
    // so the list is consistent whenever one runs, and counts as invoking meanwhile.
    void Compact() {
        if (_depth > 0 || !_dirty) {
            return;
        }
        ++_depth;
        while (_dirty) {
            _dirty = false;
            std::size_t kept = 0;
            std::size_t index = 0;
            Slot* write = nullptr;
            ForEach([&](Slot& slot) {
                if (slot.id != 0) {
                    if (kept != index) {
                        write = At(kept);
                        write->handler.swap(slot.handler); // runs no listener code
                        std::swap(write->id, slot.id);
                    }
                    ++kept;
                }
                ++index;
                return true;
            });
            while (_size > kept) {
                Slot* last = At(_size - 1);
                if (last->id != 0) {
                    _dirty = true; // added by a destructor below: the next round moves it up
                    break;
                }
                Handler doomed = std::move(last->handler);
                last->~Slot();
                --_size;
                // doomed's destructor runs here.
            }
        }
        if (--_depth == 0 && _orphaned) {
            Close(); // a destructor above destroyed the Signal: frees this list unless subscribed
        }
    }

    // After the outermost Invoke: lets the list go if its Signal died meanwhile, else tidies up.
    void Settle() {
        if (_orphaned) {
            Close();
            return;
        }
        Compact();
    }

    alignas(Slot) std::byte _inline[InlineSlots * sizeof(Slot)];
    Chunk _first{nullptr, reinterpret_cast<Slot*>(_inline), InlineSlots};
    std::size_t _capacity = InlineSlots; // slots in all chunks
    std::size_t _size = 0;               // slots constructed, removed ones included
    std::size_t _live = 0;               // slots not removed
    std::uint64_t _lastId = 0;
    int _depth = 0;         // Invoke (or Compact) calls running on this list
    bool _dirty = false;    // some slot is removed and waits for Compact
    bool _orphaned = false; // the Signal was destroyed while the list was invoking
};

} // namespace detail

// Ends one listener's subscription when destroyed or on Unsubscribe(). Movable, not copyable. It
// may outlive the Signal it came from (then it does nothing), and it may be dropped from inside the
// listener it controls. Used on the thread of its Signal.
class Subscription {
public:
    Subscription() = default;
    // Takes over one reference to `core` (the Signal's Subscribe adds it).
    Subscription(detail::SignalCore* core, std::uint64_t id) : _core(core), _id(id) {}
    Subscription(Subscription&& other) noexcept
        : _core(std::exchange(other._core, nullptr)), _id(std::exchange(other._id, 0)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Unsubscribe();
            _core = std::exchange(other._core, nullptr);
            _id = std::exchange(other._id, 0);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Unsubscribe(); }

    void Unsubscribe() {
        // Cleared first: removing the listener may run its destructor, which may drop this object.
        detail::SignalCore* core = std::exchange(_core, nullptr);
        const std::uint64_t id = std::exchange(_id, 0);
        if (core != nullptr) {
            if (!core->Closed()) {
                core->Remove(id);
            }
            core->Release();
        }
    }
    // Lets the listener live as long as the Signal, with no way to remove it later.
    void Release() {
        if (detail::SignalCore* core = std::exchange(_core, nullptr)) {
            core->Release();
        }
        _id = 0;
    }

private:
    detail::SignalCore* _core = nullptr;
    std::uint64_t _id = 0;
};

// An ordered list of listeners. Listeners run in the order they were added. A listener may add or
// remove listeners (itself included) during Invoke: a removed one is not called again, an added one
// runs from the next Invoke on. An exception a listener throws is caught, reported through
// ReportListenerError, and the remaining listeners still run. A listener may also destroy the
// Signal (with its owner) while it runs. A Signal without listeners holds no memory; the first
// listener costs one allocation from the thread's recycled blocks (plus whatever its std::function
// needs), and Invoke allocates nothing. A Signal, its listeners and its subscriptions belong to one
// thread.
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
        if (_list != nullptr) {
            _list->SignalGone(); // a running Invoke keeps the listeners until it ends
        }
    }

    // Adds a listener that stays until RemoveListener(id) or RemoveAllListeners().
    ListenerId AddListener(Handler handler) {
        if (_list == nullptr) {
            // Only signals with listeners cost memory, recycled as the tree's objects are.
            _list = List::Make();
        }
        return _list->Add(std::move(handler));
    }
    // Adds a listener that is removed when the returned subscription goes away.
    [[nodiscard]] Subscription Subscribe(Handler handler) {
        ListenerId id = AddListener(std::move(handler));
        _list->Retain();
        return Subscription(_list, id);
    }
    // Unknown ids are ignored.
    void RemoveListener(ListenerId id) {
        if (_list != nullptr) {
            _list->Remove(id);
        }
    }
    // During an Invoke, the listeners it has not reached yet are not called either.
    void RemoveAllListeners() {
        if (_list != nullptr) {
            _list->RemoveAll();
        }
    }
    bool HasListeners() const { return _list != nullptr && _list->HasLive(); }

    void Invoke(Args... args) const {
        if (_list != nullptr && !_list->Empty()) {
            _list->Invoke(args...);
        }
    }

private:
    using List = detail::SignalList<Args...>;
    List* _list = nullptr;
};

} // namespace net::schema
